-- Demo data for the named queries (RetornaSelect): collection schedules, an inventory, a restaurant
-- table with its bill, the cover charge, and Ana Souza's (operator 1) sales of the last four months
-- with her targets, dated from today so that the dashboard always has something to show.
-- Loaded only into the demo database (scripts/demo.sh), after 20_access.sql.

INSERT INTO v_agendamento_mobile (tipo, cd_agendamento, dt_agendamento, cd_cliente, no_cliente, endereco)
VALUES ('S', 1, date_trunc('day', now()) + interval '8 hours', 501, 'Padaria Central', 'Rua A, 10'),
       ('S', 2, date_trunc('day', now()) + interval '1 day 9 hours', 502, 'Oficina Silva', 'Rua B, 20'),
       ('R', 3, date_trunc('day', now()) + interval '2 days 10 hours', 503, 'Mercado Bom Preço', 'Av. C, 30');

-- Products and clients of the demo sales: hardware from the sales demo (products 1001 and 1002, the
-- categories Varejo and Atacado, client type J), dishes of the restaurant demo's groups.
INSERT INTO plano_contas_produto (cd_plano_contas_produto, ds_plano_contas) VALUES (1, 'Revenda');
INSERT INTO produto (cd_produto, no_produto, cd_grupo, cd_plano_contas_produto, tipo_composicao, vl_venda)
VALUES ('2001', 'FILÉ À PARMEGIANA', 500, 1, 'N', 54.9),
       ('2002', 'SUCO DE LARANJA', 501, 1, 'N', 9.5);
INSERT INTO produto_complemento (cd_produto, cd_produto_complemento, descricao, valor)
VALUES ('2001', 'ARROZ', 'Arroz extra', 6);
INSERT INTO cliente (cd_cliente, no_cliente, sobrenome, tp_cliente) VALUES (501, 'Padaria', 'Central', 'J');
INSERT INTO servico (cd_servico, ds_servico) VALUES (900, 'Montagem');

-- An open inventory with two items.
INSERT INTO inventario_estoque (nr_inventario, cd_estoque, dt_inventario, status)
VALUES (1, 1, date_trunc('day', now()) - interval '2 days', 'A');
INSERT INTO itens_inventario_estoque (nreg, nr_inventario, cd_produto, qtd_contada)
VALUES (1, 1, '1001', 120), (2, 1, '1002', NULL);

-- Table 4 (the demo restaurant works per table: AO_TIPO_CONTROLE_RESTAURANTE "M") with bill 12 open: a dish (with a complement) and a courtesy juice.
INSERT INTO comanda (cd_comanda, nr_comanda) VALUES (1, 12);
INSERT INTO lancamento_rest (cd_lancamento_rest, cd_local_rest, cd_comanda) VALUES (1, 4, 1);
INSERT INTO itens_lancamento_rest (cd_itens_lancamento_rest, cd_lancamento_rest, cd_produto, quantidade,
                                   ao_cortesia, dt_lancamento, cd_operador)
VALUES (1, 1, '2001', 2, 'N', now() - interval '40 minutes', 1),
       (2, 1, '2002', 1, 'S', now() - interval '30 minutes', 1);

-- Competence periods: calendar months around today; Ana's targets for each.
INSERT INTO periodo_competencia (dt_inicial, dt_final)
SELECT m, m + interval '1 month' - interval '1 second'
  FROM generate_series(date_trunc('month', now()) - interval '4 months', date_trunc('month', now()) + interval '1 month',
                       interval '1 month') m;
INSERT INTO meta_operador (cd_operador, dt_inicial, dt_final, vl_meta)
SELECT 1, dt_inicial, dt_final, 15000 FROM periodo_competencia;
INSERT INTO meta_operador_categoria (cd_operador, dt_inicial, dt_final, cd_categoria, vl_meta)
SELECT 1, dt_inicial, dt_final, c.cd_categoria, CASE c.cd_categoria WHEN 1 THEN 9000 ELSE 6000 END
  FROM periodo_competencia, categoria_cotacao_orcamento c;

-- Closed budgets, one per month of the last four (today's month included), with a service, and a
-- counter sale this month with a returned unit.
INSERT INTO orcamento (cd_orcamento, cd_sequencia, cd_operador_realizacao, id, aoencerramento, dt_encerramento,
                       vl_frete, cd_categoria, cd_cliente)
SELECT 7000 + k, 1, 1, 1, 'S', date_trunc('month', now()) - make_interval(months => k) + interval '3 hours', 25, 1 + k % 2, 501
  FROM generate_series(0, 3) k;
INSERT INTO pecas_orcamento (nreg, cd_orcamento, cd_sequencia_orc, cd_produto, vl_total, quantidade, qtd_devolucao)
SELECT 70000 + k * 10 + i, 7000 + k, 1, '1001', 1000 + 250 * k + i * 100, 10, NULL
  FROM generate_series(0, 3) k, generate_series(1, 2) i;
INSERT INTO servicos_orcamento (nreg, cd_orcamento, cd_sequencia_orc, cd_servico, vl_total, vl_desconto)
SELECT 70100 + k, 7000 + k, 1, 900, 300, 20 FROM generate_series(0, 3) k;
INSERT INTO vendas_balcao (nr_venda, cd_operador, id, aoencerramento, dt_encerramento, vl_frete, cd_cliente, tp_cliente,
                           cd_categoria)
VALUES (8000, 1, 1, 'S', date_trunc('day', now()), 15, 501, 'J', 2);
INSERT INTO itens_venda_balcao (nreg, nr_venda, cd_produto, vl_total, qtd_produto, qtd_devolucao)
VALUES (80001, 8000, '1002', 400, 4, 1), (80002, 8000, '1001', 90, 3, NULL);
