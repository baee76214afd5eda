-- Demo data for waste collection: three collections of two clients, partly checked, with residue and
-- recyclable items, collected products, note grades and classification types. Photos the upload
-- writes go under CAMINHO_IMAGEM_PRODUTO (C:\ERP\Uploads\Produtos, set by erp/demo/60_purchases.sql),
-- which scripts/demo.sh maps into the demo's state folder. Clients 2 and 3 and company 1 come from the
-- sales and access demo data; every other code is this file's own.

INSERT INTO residuo (cd_residuo, descricao) VALUES (9760, 'Óleo lubrificante usado'), (9761, 'Lodo de caixa separadora'),
       (9762, 'Estopas contaminadas');

INSERT INTO produto (cd_produto, no_produto, ativo, ao_coleta)
VALUES ('COL-PET', 'Garrafa PET prensada', 'S', 'S'), ('COL-ALU', 'Lata de alumínio', 'S', 'S'),
       ('COL-PAP', 'Papelão ondulado', 'S', 'S');

INSERT INTO unidades (cd_unidade, ds_unidade) VALUES (9760, 'KG');

INSERT INTO coleta (cd_coleta, dt_coleta, cd_cliente, id)
VALUES (9761, DATE '2026-12-10', 2, 1), (9762, DATE '2026-12-11', 3, 1), (9763, DATE '2026-12-12', 2, 1);

-- 9761: residue partly checked; 9762: residue unchecked, recyclables partly checked; 9763: residue
-- fully checked, recyclables unchecked.
INSERT INTO item_coleta_residuo (cd_item_coleta_residuo, cd_coleta, cd_residuo, peso, status_mobile)
VALUES (97611, 9761, 9760, 120.5, 'C'), (97612, 9761, 9762, 15, NULL), (97621, 9762, 9761, 300, NULL),
       (97631, 9763, 9760, 80, 'C');

INSERT INTO item_coleta_reciclado (cd_item_coleta_reciclado, cd_coleta, cd_produto, peso, cd_unidade, status_mobile,
                                   ao_destruicao)
VALUES (97621, 9762, 'COL-PET', 42, 9760, NULL, 'N'), (97622, 9762, 'COL-ALU', 18.3, 9760, 'C', 'S'),
       (97631, 9763, 'COL-PAP', 64, 9760, NULL, 'N');

INSERT INTO coleta_nota_classificacao (cd_coleta_nota_classificacao, descricao, ativo)
VALUES (1, 'Conforme', 'S'), (2, 'Com impurezas', 'S'), (3, 'Antiga', 'N');

INSERT INTO coleta_tipo_classificacao (cd_coleta_tipo_classificacao, descricao, ativo)
VALUES (1, 'Limpo', 'S'), (2, 'Misturado', 'S'), (3, 'Descontinuado', 'N');
