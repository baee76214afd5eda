-- Demo data for the order history: Ana's (operator 1) recent documents, for clients she reaches
-- through one category only, with their products, in the
-- last days by the server's clock. Client 150: seven closed counter sales (the list shows the five
-- latest), a budget closed in two sequences and an open quotation. Client 151: a budget invoiced
-- through a delivery by carrier 50. Client 152: a counter sale of 1234.50 with a return.
INSERT INTO parametro (chave, ds_parametro, valor)
SELECT 'QUANTIDADE_DIA_HISTORICO_PEDIDOS', 'Dias de histórico de pedidos no mobile', '60'
 WHERE NOT EXISTS (SELECT 1 FROM parametro WHERE chave = 'QUANTIDADE_DIA_HISTORICO_PEDIDOS');
INSERT INTO transportadora (cd_transportadora, no_transportadora, abreviado_mobile)
VALUES (50, 'TRANSPORTES RÁPIDOS DO VALE LTDA', 'RÁPIDO');
INSERT INTO produto (cd_produto, cd_produto_original, no_produto, tipo_composicao, ativo)
VALUES ('H-101', 'TRG-25', 'Trigo especial 25 kg', 'N', 'S'),
       ('H-102', 'OVO-30', 'Ovos brancos 30 un', 'N', 'S'),
       ('H-103', NULL, 'Margarina 15 kg', 'N', 'S');
INSERT INTO status (cd_status, descricao) VALUES (70, 'AGUARDANDO ENTREGA');

INSERT INTO vendas_balcao (nr_venda, cd_cliente, cd_operador, data, dt_encerramento, vl_total_liquido, vl_total_pecas,
                           vl_total_desconto, ao_cancelado, cd_transportadora)
SELECT 7000 + g, 150, 1, current_date - 10 + g, current_date - 9 + g, 100 + g * 10, 100 + g * 10, 0, 'N',
       CASE WHEN g % 2 = 0 THEN 50 END
  FROM generate_series(1, 7) g;
INSERT INTO vendas_balcao (nr_venda, cd_cliente, cd_operador, data, dt_encerramento, vl_total_liquido, vl_total_pecas,
                           vl_total_desconto, ao_cancelado)
VALUES (7010, 152, 1, current_date - 5, current_date - 4, 1234.50, 1234.50, 0, 'N');
INSERT INTO itens_venda_balcao (nreg, nr_venda, cd_produto, qtd_produto, quantidade, vl_unitario_acrescimo, vl_ipi,
                                vl_icms_sub, qtd_devolucao)
SELECT 97000 + g, 7000 + g, 'H-101', 2, 2, 50 + g * 5, 0, 0, 0 FROM generate_series(1, 7) g
UNION ALL SELECT 97010, 7010, 'H-102', 10, 10, 123.45, 0, 0, 1;
INSERT INTO devolucao (chave_ori, tipo, cd_produto, qtd, vl_unitario, vl_total, vl_total_dev)
VALUES ('7010', 'V', 'H-102', 1, 123.45, 123.45, 123.45);
INSERT INTO historico_obs_venda_balcao (nr_venda, cd_historico_obs_venda_balcao, obs)
VALUES (7007, 1, 'Cliente pediu entrega pela manhã');

INSERT INTO orcamento (cd_orcamento, cd_sequencia, cd_cliente, cd_operador_realizacao, dt_orcamento, dt_cadastro,
                       dt_encerramento, vl_total_liquido, vl_total_pecas, vl_total_desconto, ao_cancelado, cd_status,
                       cd_transportadora)
VALUES (8001, 1, 150, 1, current_date - 6, current_date - 6, current_date - 5, 300, 300, 0, 'N', 70, NULL),
       (8001, 2, 150, 1, current_date - 6, current_date - 6, current_date - 4, 180, 180, 0, 'N', 70, NULL),
       (8002, 1, 151, 1, current_date - 8, current_date - 8, current_date - 7, 450, 450, 0, 'N', NULL, 50);
INSERT INTO pecas_orcamento (nreg, cd_orcamento, cd_sequencia_orc, cd_produto, quantidade, qtd_devolucao,
                             vl_unitario_acrescimo, vl_ipi, vl_icms_sub)
VALUES (98001, 8001, 1, 'H-101', 6, 0, 50, 0, 0),
       (98002, 8001, 2, 'H-103', 3, 1, 60, 0, 0),
       (98003, 8002, 1, 'H-102', 9, 0, 50, 0, 0);
INSERT INTO nota_fiscal (nr_da_nota, dt_emissao) VALUES (55001, current_date - 7);
INSERT INTO logistica (cd_logistica, nr_venda, cd_seq, tipo_venda, nr_nota, cd_transportadora)
VALUES (7501, 8002, 1, 'O', 55001, 50);
INSERT INTO itens_logistica (cd_logistica, cd_item, qtd, vl_total, nreg_conferencia) VALUES (7501, 'H-102', 9, 450, 9501);
INSERT INTO conferencia (nreg, chave_item, tipo, qtd_conferencia, qtd_dev) VALUES (9501, '98003', 'ORC', 9, 0);
INSERT INTO itens_nota_fiscal (nr_da_nota, cd_produto, vl_unitario, desconto, qtd, vl_acrescimo, vl_total, qtd_devolucao)
VALUES (55001, 'H-102', 50, 0, 9, 0, 450, 0);

INSERT INTO cotacao (cd_cotacao, cd_cliente, cd_operador_realizacao, dt_cotacao, aoencerramento, ao_cancelado,
                     vl_total_liquido, vl_total_pecas, vl_total_desconto, vl_frete)
VALUES (9101, 150, 1, current_date - 2, 'N', 'N', 520, 500, 0, 20);
INSERT INTO pecas_cotacao (nreg, cd_cotacao, cd_produto, quantidade, vl_unitario, vl_unitario_acrescimo, vl_acrescimo,
                           vl_ipi, vl_icms_sub, item_rejeitado)
VALUES (99101, 9101, 'H-101', 10, 50, 50, 0, 0, 0, 'N');
