-- Demo data for the restaurant: tables, open, closed and blocked bills, the menu of Ana Souza's
-- (operator 1) main stock place with group and product pictures in C:\ERP\Cardapio (which
-- scripts/demo.sh maps to erp/demo/files/Cardapio), complements and the days of the weekly dishes.
-- The demo restaurant works per table (AO_TIPO_CONTROLE_RESTAURANTE "M", erp/demo/20_access.sql);
-- table 4 and bill 12 with their launch come with the named queries' demo (70_queries.sql).
INSERT INTO local_rest (cd_local_rest, nr_local_rest, descricao, ativo)
VALUES (1, 1, 'Mesa 01', 'S'), (2, 2, 'Mesa 02', 'S'), (3, 3, 'Mesa 03 (desativada)', 'N'), (4, 4, 'Mesa 04', 'S'),
       (5, 5, 'Varanda 05', 'S');

INSERT INTO controle_cliente_rest (cd_controle_cliente_rest, cd_cliente, no_cliente) VALUES (1, 501, 'Padaria Central');
-- Bill 20 open, 21 open and linked to a client, 22 closed yesterday, 23 open and blocked for closing.
INSERT INTO comanda (cd_comanda, nr_comanda, dt_encerramento, ao_bloqueada, cd_controle_cliente_rest)
VALUES (2, 20, NULL, 'N', NULL), (3, 21, NULL, 'N', 1), (4, 22, sysdate() - 1, 'N', NULL), (5, 23, NULL, 'S', 1);

INSERT INTO grupo (cd_grupo, ds_grupo, caminho_imagem, ao_mobile_restaurante, ao_ativo)
VALUES (500, 'Pratos', 'C:\ERP\Cardapio\pratos.png', 'S', 'S'),
       (501, 'Bebidas', 'C:\ERP\Cardapio\bebidas.png', 'S', 'S'),
       (502, 'Sobremesas', NULL, 'S', 'S');
INSERT INTO produto (cd_produto, no_produto, cd_grupo, vl_venda, qtd_minima, ativo, ao_envia_mobile)
VALUES ('5001', 'Feijoada', 500, 49.9, NULL, 'S', 'S'),
       ('5002', 'Moqueca', 500, 62, NULL, 'S', 'S'),
       ('5003', 'Refrigerante lata', 501, 6.5, NULL, 'S', 'S'),
       ('5004', 'Pudim', 502, 12, NULL, 'S', 'S');
INSERT INTO produto_estoque (cd_estoque, cd_produto, qtd_estoque)
VALUES (1, '5001', 20), (1, '5002', 10), (1, '5003', 100), (1, '5004', 8);
INSERT INTO imagem_produto (nreg, cd_produto, cd_imagem, ao_excluida, tamanho_img, ao_mobile)
VALUES (50001, '5001', 'C:\ERP\Cardapio\feijoada.png', 'N', 'N', 'S'),
       (50002, '5003', 'C:\ERP\Cardapio\refrigerante.png', 'N', 'N', 'S');
INSERT INTO produto_complemento (cd_produto_complemento, cd_produto, descricao, valor)
VALUES ('5101', '5001', 'Farofa', 0), ('5102', '5001', 'Couve extra', 4), ('5103', '5003', 'Gelo e limão', 0);
INSERT INTO produto_dia_semana (cd_produto, dia_semana)
VALUES ('5001', 'QUARTA'), ('5001', 'SABADO'), ('5002', 'SEXTA'), ('5004', 'DOMINGO');
