-- Demo data for the access lists (Parts 4.1, 4.2): companies, stocks, operators, modules, parameters.
-- Loaded only into the demo database (scripts/demo.sh), never into the test template.
-- Operators' passwords: CRIPT(<password>, 'QPLUNA-VORTE'); the demo passwords are "1234".

INSERT INTO empresa (id, nome_empresa, cgc_empresa, endereco_empresa, bairro_empresa, cidade_empresa,
                     estado_empresa, telefone_empresa)
VALUES (1, 'Distribuidora Exemplo Ltda', '12.345.678/0001-90', 'Rua das Flores, 100', 'Centro', 'Campinas', 'SP',
        '(19) 3333-4444'),
       (2, 'Exemplo Filial Sul', '12.345.678/0002-70', 'Av. Brasil, 2000', 'Jardim América', 'Curitiba', 'PR',
        '(41) 3222-1111');

INSERT INTO estoque (cd_estoque, descricao, id)
VALUES (1, 'Depósito Central', 1), (2, 'Loja Campinas', 1), (3, 'Depósito Curitiba', 2);

INSERT INTO operador (cd_operador, no_operador, senha, supervisao, nivel_aprovacao, cd_categoria,
                      ao_libera_rel_comissao, tab_preco_util, ao_mobile_ordem_sequencial, ao_mobile, ao_ativo,
                      cd_estoque, apro_servico, ao_mobile_todas_ordens)
VALUES (1, 'Ana Souza', cript('1234', 'QPLUNA-VORTE'), 'S', 3, 1, 'S', '1', 'N', 'S', 'S', 1, 'N', 'S'),
       (2, 'Bruno Lima', cript('1234', 'QPLUNA-VORTE'), 'N', 1, 1, 'N', NULL, 'S', 'S', 'S', 2, 'S', 'N'),
       (3, 'Carla Dias', cript('1234', 'QPLUNA-VORTE'), 'N', 1, 2, 'N', '2', 'N', 'S', 'S', 3, 'N', 'N'),
       (4, 'Davi Rocha (inativo)', cript('1234', 'QPLUNA-VORTE'), 'N', 1, 1, 'N', NULL, 'N', 'S', 'N', 1, 'N', 'N'),
       (5, 'Escritório (sem mobile)', cript('1234', 'QPLUNA-VORTE'), 'N', 1, 1, 'N', NULL, 'N', 'N', 'S', 1, 'N', 'N');

INSERT INTO operador_empresa (cd_operador, id, padrao)
VALUES (1, 1, 'S'), (2, 1, 'S'), (3, 2, 'S'), (3, 1, 'N');

INSERT INTO operador_estoque (cd_operador, cd_estoque, ao_principal)
VALUES (1, 1, 'S'), (1, 2, 'N'), (2, 2, 'S'), (3, 3, 'S');

INSERT INTO modulo_mobile (cd_modulo_mobile, descricao)
VALUES (1, 'Vendas'), (2, 'Logística'), (3, 'Restaurante'), (4, 'Conferência de Entrada'), (5, 'Inventário'),
       (6, 'Coleta'), (7, 'Ordem de Serviço');

INSERT INTO operador_modulo_mobile (cd_operador, cd_modulo_mobile)
VALUES (1, 1), (1, 2), (1, 5), (2, 1), (2, 7), (3, 3);

INSERT INTO parametro (chave, ds_parametro, valor, valor_longo)
VALUES ('QUANTIDADE_DIA_SINCRONISMO', 'Dias até a data de controle do sincronismo', '7', NULL),
       ('TAB_PRECO_UTIL', 'Tabela de preço padrão', '1', NULL),
       ('AO_UTILIZA_GESTAO_AMBIENTAL', 'Utiliza gestão ambiental', 'N', NULL),
       ('UTILIZA_VOLUME_LOGISTICA', 'Utiliza volumes na logística', 'S', NULL),
       ('PERMITE_LOGISTICA_PARCIAL', 'Permite entrega parcial', 'S', NULL),
       ('AO_TIPO_CONTROLE_RESTAURANTE', 'Controle do restaurante (M = mesa, C = comanda)', 'M', NULL),
       ('COD_CLIENTE_CONSUMIDOR', 'Cliente consumidor final', '1', NULL),
       ('NOME_CAMPO_DINAMICO_1_VENDAS', 'Nome do campo dinâmico 1', 'Pedido do cliente', NULL),
       ('NOME_CAMPO_DINAMICO_2_VENDAS', 'Nome do campo dinâmico 2', 'Comprador', NULL),
       ('AO_OBRIGA_DINAMICO_VENDA', 'Campos dinâmicos obrigatórios', 'N', NULL),
       ('AO_OBRIGA_VINCULO_COMANDA_CLIENTE', 'Obriga vínculo de comanda ao cliente', 'N', NULL),
       ('NO_COUVERT', 'Nome do couvert', 'Couvert artístico', NULL),
       ('VL_COUVERT', 'Valor do couvert', '15', NULL),
       ('PERCENTUAL_TX_SERVICO', 'Taxa de serviço (%)', '10', NULL),
       ('QTD_PAGINACAO_PRODUTO_MOBILE', 'Produtos por página no mobile', '50', NULL);
