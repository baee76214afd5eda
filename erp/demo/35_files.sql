-- Demo data for the product pictures: three products of a picture group sold by Ana Souza (operator 1,
-- stock 1), with pictures in C:\ERP\Imagens, which scripts/demo.sh maps to erp/demo/files/Imagens.
-- The third product's picture is missing on purpose (an element with an empty picture).
INSERT INTO grupo (cd_grupo, ds_grupo, ao_ativo) VALUES (90, 'Demonstração de imagens', 'S');
INSERT INTO grupo_mobile (cd_grupo, cd_operador) VALUES (90, 1);
INSERT INTO produto (cd_produto, cd_grupo, no_produto, ativo, ao_envia_mobile)
VALUES ('9001', 90, 'Caneca azul', 'S', 'S'),
       ('9002', 90, 'Etiqueta adesiva', 'S', 'S'),
       ('9003', 90, 'Produto sem foto no disco', 'S', 'S');
INSERT INTO produto_estoque (cd_estoque, cd_produto, qtd_estoque)
VALUES (1, '9001', 10), (1, '9002', 250), (1, '9003', 4);
INSERT INTO imagem_produto (nreg, cd_produto, cd_imagem, ao_excluida, tamanho_img, ao_mobile)
VALUES (90001, '9001', 'C:\ERP\Imagens\caneca_antiga.jpg', 'N', 'N', 'S'),
       (90002, '9001', 'C:\ERP\Imagens\caneca.jpg', 'N', 'N', 'S'),
       (90003, '9002', 'C:\ERP\Imagens\etiqueta.png', 'N', 'N', 'S'),
       (90004, '9003', 'C:\ERP\Imagens\removida.jpg', 'N', 'N', 'S');
