-- Demo data for the warehouse app: ten open receipts of stock place 1 waiting for their blind check
-- (the receipt list offers nine of them), products kept in lots with the lot mask L-AAMM (year and
-- month of the check), a service control (quotation 9601) whose coil products go out by serial
-- number, with coil records, and an open inventory (9701) of stock place 1 whose counts are still
-- empty. Loaded only into the demo database; its products, suppliers and documents have codes of
-- their own (96xx, 97xx).

INSERT INTO parametro (chave, ds_parametro, valor)
VALUES ('MASCARA_LOTE', 'Máscara do lote gerado', 'L-AAMM'),
       ('AO_UTILIZA_CUSTO_INDIVIDUAL_EMPRESA', 'Custo individual por empresa', 'S')
ON CONFLICT (chave) DO NOTHING;

INSERT INTO lote_mascara (sigla, formula)
VALUES ('AA', 'SELECT TO_CHAR(SYSDATE, ''YY'') FROM DUAL'),
       ('MM', 'SELECT TO_CHAR(SYSDATE, ''MM'') FROM DUAL');

INSERT INTO unidades (cd_unidade, ds_unidade) VALUES (961, 'UN'), (962, 'CX'), (963, 'KG');
INSERT INTO grupo (cd_grupo, ds_grupo, ao_ativo) VALUES (960, 'Almoxarifado', 'S');
INSERT INTO plano_contas_produto (cd_plano_contas_produto, ds_plano_contas) VALUES (960, 'Estoque de revenda');
INSERT INTO fabricante (cd_fabricante, no_fabricante) VALUES (961, 'Metalúrgica Aurora'), (962, 'Bobinas Paraná');

INSERT INTO produto (cd_produto, cd_produto_original, cd_produto_adicional, codigo_barra, no_produto, cd_grupo, ativo,
                     cd_plano_contas_produto, unidade_estoque, cd_fabricante, vl_custo, ao_utiliza_lote,
                     ao_controla_lote_automatico, ao_obriga_data_validade, ao_controla_numero_de_serie)
VALUES ('WH-PAR', 'PAR-10', 'AD-PAR', '7890000009601', 'Parafuso sextavado 10 mm', 960, 'S', 960, 961, 961, 0.35,
        'N', 'N', 'N', 'N'),
       ('WH-TIN', 'TIN-18', NULL, '7890000009602', 'Tinta acrílica 18 l', 960, 'S', 960, 961, 961, 210.5,
        'S', 'N', 'S', 'N'),
       ('WH-COLA', 'COLA-1', NULL, '7890000009603', 'Cola de contato 1 kg', 960, 'S', 960, 963, 961, 32.9,
        'S', 'S', 'N', 'N'),
       ('WH-BOB', 'BOB-AC', NULL, NULL, 'Bobina de aço 1,2 mm', 960, 'S', 960, 963, 962, 5400,
        'N', 'N', 'N', 'S');

INSERT INTO embalagem_produto (cd_produto, codigo_barra, quantidade, descricao)
VALUES ('WH-PAR', '17890000009601', 100, 'Caixa com 100'), ('WH-TIN', '17890000009602', 4, 'Fardo com 4');
INSERT INTO codigo_barra (cd_produto, codigo_barra) VALUES ('WH-PAR', 'PAR10-ALT'), ('WH-TIN', 'TIN18-ALT');
INSERT INTO produto_estoque (cd_produto, cd_estoque, qtd_estoque)
VALUES ('WH-PAR', 1, 5000), ('WH-TIN', 1, 40), ('WH-COLA', 1, 120), ('WH-BOB', 1, 3);
INSERT INTO produto_endereco (cd_produto, cd_estoque, endereco)
VALUES ('WH-PAR', 1, 'Rua A - Prateleira 03 - Nível 2'), ('WH-TIN', 1, 'Rua C - Palete 12');
INSERT INTO custo_produto_empresa (cd_produto, id, vl_custo) VALUES ('WH-PAR', 1, 0.32);

-- Goods receipt: ten open receipts, each with its items unchecked (-1), one closed receipt.
INSERT INTO fornecedor (cd_fornecedor, ds_fornecedor, cidade)
VALUES (9601, 'Aurora Ferragens Ltda', 'Joinville'), (9602, 'Tintas do Vale', 'Americana');
INSERT INTO entrada_estoque (nr_entrada, dt_entrada, cd_fornecedor, nr_documento, cd_estoque, aoencerramento, ao_cancelado)
SELECT 9600 + g, DATE '2026-12-01' + g, 9601 + g % 2, 45000 + g, 1, 'N', 'N' FROM generate_series(1, 10) g;
INSERT INTO entrada_estoque (nr_entrada, dt_entrada, cd_fornecedor, nr_documento, cd_estoque, aoencerramento, ao_cancelado)
VALUES (9611, DATE '2026-11-20', 9601, 44990, 1, 'S', 'N');
INSERT INTO itens_entrada_estoque (nreg, nr_entrada, cd_produto, unidade_entrada, qtd_entrada, qtd_espelho)
SELECT 96000 + g * 10 + 1, 9600 + g, 'WH-PAR', 961, 500, -1 FROM generate_series(1, 10) g
UNION ALL
SELECT 96000 + g * 10 + 2, 9600 + g, 'WH-TIN', 961, 12, -1 FROM generate_series(1, 10) g
UNION ALL
SELECT 96000 + g * 10 + 3, 9600 + g, 'WH-COLA', 963, 30, -1 FROM generate_series(1, 10) g;
INSERT INTO itens_entrada_estoque (nreg, nr_entrada, cd_produto, unidade_entrada, qtd_entrada, qtd_espelho)
VALUES (96111, 9611, 'WH-PAR', 961, 100, 100);

-- Shipping check: service control 9601 of client 9601 with one line of coils in stock place 1.
INSERT INTO cliente (cd_cliente, no_cliente, sobrenome, apelido)
VALUES (9601, 'Estruturas', 'Metálicas Sul', 'EMS Estruturas');
INSERT INTO cotacao_new (cd_cotacao, dt_cotacao, cd_cliente, observacao, id, aoencerramento, ao_cancelado)
VALUES (9601, DATE '2026-12-10', 9601, 'Retirar na doca 2', 1, 'N', 'N');
INSERT INTO pecas_cotacao_new (nreg, cd_cotacao, cd_sequencia, cd_produto, quantidade, peso_total, vl_total,
                               vl_unitario, cd_estoque, item_rejeitado)
VALUES (96011, 9601, 1, 'WH-BOB', 2, 0, 10800, 5400, 1, 'N');
INSERT INTO numero_de_serie (nreg, cd_numero_serie, cd_numero_serie_for, cd_produto, peso, ativo, id, cd_estoque,
                             chave, sequencia, tipo)
VALUES (96101, 'BOB-0001', 'PR-77001', 'WH-BOB', 1250, 'S', 1, 1, 9601, 1, 'E'),
       (96102, 'BOB-0002', 'PR-77002', 'WH-BOB', 1310, 'S', 1, 1, 9602, 1, 'E'),
       (96103, 'BOB-0003', 'PR-77003', 'WH-BOB', 1280, 'S', 1, 1, 9603, 1, 'E');
INSERT INTO csv_bobina (lote_pi, peso, valor) VALUES ('BOB-0001', 1250, 4.2), ('BOB-0002', 1310, 4.2), ('BOB-0003', 1280, 4.3);

-- Inventory 9701 of stock place 1, open and active, its counts still empty; 9702 is closed.
INSERT INTO inventario_estoque (nr_inventario, dt_inventario, cd_estoque, status, dt_encerramento, dt_cancelamento)
VALUES (9701, DATE '2026-12-12', 1, 'A', NULL, NULL), (9702, DATE '2026-11-12', 1, 'A', DATE '2026-11-13', NULL);
INSERT INTO itens_inventario_estoque (nreg, nr_inventario, cd_produto, unidade_estoque, qtd_contada, qtd_conferida)
VALUES (97011, 9701, 'WH-PAR', 961, NULL, NULL), (97012, 9701, 'WH-TIN', 961, NULL, NULL),
       (97021, 9702, 'WH-PAR', 961, 4990, 4990);
