-- Stand-in ERP: the product pictures the server reads (files module).
--
-- IMAGEM_PRODUTO.CD_IMAGEM holds the full path of the picture file as the ERP's machines see it
-- (C:\ERP\Imagens\p1.jpg, \\srv\fotos\p1.png); NREG numbers the rows, the newest highest. The
-- domain file declared the column a number; the ERP keeps a path there.
ALTER TABLE imagem_produto ALTER COLUMN cd_imagem TYPE VARCHAR2(500) USING cd_imagem::text;

CREATE SEQUENCE IF NOT EXISTS seq_imagem_produto;
ALTER TABLE imagem_produto ALTER COLUMN nreg SET DEFAULT nextval('seq_imagem_produto');
ALTER TABLE imagem_produto ALTER COLUMN ao_excluida SET DEFAULT 'N';
ALTER TABLE imagem_produto ALTER COLUMN tamanho_img SET DEFAULT 'N';
ALTER TABLE imagem_produto ALTER COLUMN ao_mobile SET DEFAULT 'S';
