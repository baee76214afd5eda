-- Demo data for the sales reference lists: 300 clients with addresses and contacts, the final
-- consumer, products in five groups with stock and tiered prices, services, payment forms, cancel
-- reasons, two price tables and contracts. Loaded only into the demo database (scripts/demo.sh),
-- never into the test template; reads nothing of the other demo files, so the order of loading does
-- not matter. Operators (erp/demo/20_access.sql): 1 Ana Souza (stock 1, company 1, category 1,
-- supervisor of level 3), 2 Bruno Lima (stock 2, category 1), 3 Carla Dias (stock 3, category 2).

INSERT INTO parametro (chave, ds_parametro, valor)
VALUES ('AO_UTILIZA_TABELA_PRECO', 'Utiliza tabela de preço', 'S');
UPDATE parametros SET cd_seguradora_particular = 1;

INSERT INTO tipo_de_cliente (tp_cliente, limite_desconto_pecas) VALUES ('F', 5), ('J', 10), ('E', NULL);
INSERT INTO categoria_cotacao_orcamento (cd_categoria, ds_categoria)
VALUES (1, 'Varejo'), (2, 'Atacado'), (3, 'Supermercados');
INSERT INTO tipo_de_endereco (tp_endereco, ds_endereco) VALUES ('E', 'Entrega'), ('C', 'Cobrança'), ('R', 'Residencial');

-- The final consumer (parameter COD_CLIENTE_CONSUMIDOR = 1) and clients 100 to 399.
INSERT INTO cliente (cd_cliente, no_cliente, sobrenome, apelido, cpf, telefone, celular, email, tab_preco_util, tp_cliente)
VALUES (1, 'CONSUMIDOR', 'FINAL', 'Consumidor final', NULL, NULL, NULL, NULL, '1', 'F');
INSERT INTO cliente (cd_cliente, no_cliente, sobrenome, apelido, cpf, telefone, celular, email, tab_preco_util, tp_cliente)
SELECT g,
       (ARRAY['Maria', 'José', 'Ana', 'João', 'Francisca', 'Antônio', 'Adriana', 'Carlos', 'Juliana', 'Paulo',
              'Márcia', 'Pedro', 'Fernanda', 'Lucas', 'Patrícia'])[g % 15 + 1],
       CASE WHEN g % 11 = 0 THEN NULL
            ELSE (ARRAY['Silva', 'Santos', 'Oliveira', 'Souza', 'Rodrigues', 'Ferreira', 'Alves', 'Pereira', 'Lima',
                        'Gomes', 'Costa', 'Ribeiro', 'Martins'])[g % 13 + 1] END,
       (ARRAY['Mercearia', 'Padaria', 'Bar', 'Restaurante', 'Mercadinho', 'Lanchonete', 'Empório', 'Quitanda'])[g % 8 + 1]
         || ' ' || (ARRAY['Central', 'do Bairro', 'Boa Vista', 'São Jorge', 'Estrela', 'Avenida', 'Primavera'])[g % 7 + 1],
       lpad((g * 7919 % 100000000000)::text, 11, '0'),
       '(19) 3' || lpad((g * 37 % 1000)::text, 3, '0') || '-' || lpad((g * 53 % 10000)::text, 4, '0'),
       CASE WHEN g % 4 = 0 THEN NULL ELSE '(19) 9' || lpad((g * 71 % 10000)::text, 4, '0') || '-' || lpad(g::text, 4, '0') END,
       CASE WHEN g % 5 = 0 THEN NULL ELSE 'cliente' || g || '@exemplo.com.br' END,
       CASE WHEN g % 3 = 0 THEN '2' ELSE '1' END,
       (ARRAY['F', 'J', 'E'])[g % 3 + 1]
  FROM generate_series(100, 399) g;

-- Ana: clients 100-349 as Varejo, 100-149 also as Atacado, 340-349 not released for mobile.
-- Bruno: clients 200-399 as Varejo. Carla: clients 300-399 as Supermercados.
INSERT INTO cliente_categoria_operador (cd_operador, cd_categoria, cd_cliente, ao_mobile)
SELECT 1, 1, g, CASE WHEN g >= 340 THEN 'N' ELSE 'S' END FROM generate_series(100, 349) g
UNION ALL SELECT 1, 2, g, 'S' FROM generate_series(100, 149) g
UNION ALL SELECT 2, 1, g, 'S' FROM generate_series(200, 399) g
UNION ALL SELECT 3, 3, g, 'S' FROM generate_series(300, 399) g;

-- Addresses: by client code modulo 3, 0, 1 or 2 addresses.
INSERT INTO endereco (nreg, cd_cliente, ds_endereco, nr_endereco, bairro, cep, cidade, estado, ponto_ref, tp_endereco)
SELECT c * 10 + n, c,
       (ARRAY['Rua das Palmeiras', 'Av. Brasil', 'Rua XV de Novembro', 'Rua Sete de Setembro', 'Av. Paulista',
              'Rua da Consolação', 'Travessa do Comércio'])[(c + n) % 7 + 1],
       CASE WHEN (c + n) % 6 = 0 THEN NULL ELSE ((c * 13 + n * 7) % 2000 + 1)::text END,
       (ARRAY['Centro', 'Jardim América', 'Vila Nova', 'Cambuí', 'Taquaral'])[(c + n) % 5 + 1],
       '13' || lpad(((c * 97 + n) % 1000)::text, 3, '0') || '-' || lpad((c % 1000)::text, 3, '0'),
       (ARRAY['Campinas', 'Valinhos', 'Sumaré', 'Hortolândia', 'Paulínia'])[c % 5 + 1],
       'SP',
       CASE WHEN n = 1 AND c % 4 = 0 THEN 'Em frente à praça' END,
       CASE n WHEN 1 THEN 'E' ELSE 'C' END
  FROM generate_series(100, 399) c
  CROSS JOIN generate_series(1, 2) n
 WHERE n <= c % 3;

-- Contacts: by code modulo 3 as well, shifted: 1, 2 or 0 contacts.
INSERT INTO contato (nreg, cd_cliente, no_contato, telefone, ramal, email)
SELECT c * 10 + n, c,
       (ARRAY['Roberto', 'Sandra', 'Marcos', 'Cláudia', 'Rafael', 'Luciana'])[(c + n) % 6 + 1],
       '(19) 3' || lpad(((c * 11 + n) % 1000)::text, 3, '0') || '-' || lpad((c * 17 % 10000)::text, 4, '0'),
       CASE WHEN n = 2 THEN (c % 90 + 10)::text END,
       CASE WHEN n = 1 THEN 'compras' || c || '@exemplo.com.br' END
  FROM generate_series(100, 399) c
  CROSS JOIN generate_series(1, 2) n
 WHERE n <= (c + 1) % 3;

-- Product groups, and which operator sells which.
INSERT INTO grupo (cd_grupo, ds_grupo, ao_ativo)
VALUES (1, 'Bebidas', 'S'), (2, 'Mercearia', 'S'), (3, 'Limpeza', 'S'), (4, 'Higiene', 'S'), (5, 'Frios', 'S');
INSERT INTO grupo_mobile (cd_operador, cd_grupo)
VALUES (1, 1), (1, 2), (1, 3), (1, 4), (1, 5), (2, 1), (2, 2), (2, 3), (3, 4), (3, 5);

-- Products 1001-1060: twelve per group; cost, margin and sale price; every tenth not released for
-- mobile, 1060 inactive.
INSERT INTO produto (cd_produto, cd_produto_original, codigo_barra, no_produto, cd_grupo, ativo, ao_envia_mobile,
                     vl_venda, qtd_minima, ao_multiplo_venda_minima, vl_custo, pc_margem, cd_plano_contas_produto,
                     obriga_observacao_venda_mobile, dinamico1)
SELECT p::text, 'F' || p, '789' || lpad((p * 7331 % 10000000000)::text, 10, '0'),
       (ARRAY['Água mineral 500 ml', 'Refrigerante 2 l', 'Suco de uva 1 l', 'Cerveja lata 350 ml', 'Café 500 g',
              'Arroz 5 kg', 'Feijão 1 kg', 'Açúcar 1 kg', 'Óleo de soja 900 ml', 'Macarrão 500 g', 'Detergente 500 ml',
              'Sabão em pó 1 kg', 'Água sanitária 2 l', 'Desinfetante 1 l', 'Esponja (3 un.)', 'Sabonete 90 g',
              'Creme dental 90 g', 'Shampoo 350 ml', 'Papel higiênico (12 rolos)', 'Desodorante 150 ml',
              'Queijo muçarela kg', 'Presunto kg', 'Mortadela kg', 'Iogurte 170 g', 'Manteiga 200 g'])[(p - 1001) % 25 + 1]
         || CASE WHEN p > 1025 THEN ' - lote ' || ((p - 1001) / 25 + 1) ELSE '' END,
       (p - 1001) / 12 + 1,
       CASE WHEN p = 1060 THEN 'N' ELSE 'S' END,
       CASE WHEN p % 10 = 0 THEN 'N' ELSE 'S' END,
       round((2 + (p % 17) * 1.5) * 1.4, 2),
       CASE WHEN p % 4 = 0 THEN 6 WHEN p % 4 = 1 THEN NULL ELSE 1 END,
       CASE WHEN p % 4 = 0 THEN 'S' ELSE 'N' END,
       2 + (p % 17) * 1.5,
       40,
       1,
       'N',
       CASE WHEN p % 5 = 0 THEN 'Promoção' END
  FROM generate_series(1001, 1060) p;

-- Stock: every product in stocks 1 and 2 (a few negative), stock 3 only the last two groups; 1005
-- has no row in stock 1.
INSERT INTO produto_estoque (cd_produto, cd_estoque, qtd_estoque)
SELECT p::text, e, CASE WHEN p % 13 = 0 THEN -3 ELSE (p * e * 7) % 500 END
  FROM generate_series(1001, 1060) p
  CROSS JOIN generate_series(1, 3) e
 WHERE NOT (p = 1005 AND e = 1) AND (e < 3 OR p >= 1037);

-- Quantity tiers: from 1, 10 and 50 units, 5% and 10% off the margin from 10 and 50.
INSERT INTO produto_escalonado (nreg, cd_produto, quantidade, tipo_desconto, vl_percentual, id)
SELECT (p - 1000) * 10 + t, p::text, (ARRAY[1, 10, 50])[t], 'M', (ARRAY[0, 5, 10])[t], NULL
  FROM generate_series(1001, 1011, 2) p
  CROSS JOIN generate_series(1, 3) t;
-- 1049 (Iogurte): 3% off the sale price from 24 units.
INSERT INTO produto_escalonado (nreg, cd_produto, quantidade, tipo_desconto, vl_percentual, id)
VALUES (491, '1049', 1, 'M', 0, NULL), (492, '1049', 24, 'V', 3, NULL);

-- Services priced per index for the private insurer (1).
INSERT INTO indice (cd_indice, ds_indice) VALUES (1, 'Instalação'), (2, 'Manutenção'), (3, 'Entrega');
INSERT INTO indice_mobile (cd_operador, cd_indice) VALUES (1, 1), (1, 2), (1, 3), (2, 3), (3, 2);
INSERT INTO seguradora_indice (cd_indice, valor, cd_seguradora)
VALUES (1, '120', 1), (2, '85,5', 1), (3, '25', 1), (1, '150', 2);
INSERT INTO servico (cd_servico, cd_indice, ds_servico, ativo)
VALUES (10, 1, 'Instalação de freezer', 'S'), (11, 1, 'Instalação de expositor', 'S'), (20, 2, 'Manutenção preventiva', 'S'),
       (21, 2, 'Troca de compressor', 'S'), (30, 3, 'Entrega expressa', 'S'), (31, 3, 'Entrega agendada', 'N');

-- Payment forms and types; 4 (cheque) expired last year. Types 2 and 3 belong to company 1, 5 to
-- company 2, 1 and 4 to every company.
INSERT INTO formas_de_pagamento (cd_forma_pagto, descricao, dt_vencimento)
VALUES (1, 'Dinheiro', NULL), (2, 'Boleto bancário', NULL), (3, 'Cartão de crédito', NULL),
       (4, 'Cheque', add_months(current_date, -12)), (5, 'PIX', NULL);
INSERT INTO tipo_de_pagamento (cd_tipo_pagto, ds_tipo_pagto, id)
VALUES (1, 'À vista', NULL), (2, '28 dias', 1), (3, '28/56 dias', 1), (4, '3x sem juros', NULL), (5, '30 dias', 2);
INSERT INTO formas_de_pagamento_tipo (cd_forma_pagto, cd_tipo_pagto)
VALUES (1, 1), (5, 1), (2, 2), (2, 3), (2, 5), (3, 1), (3, 4), (4, 2);
-- Clients with forms of their own: every tenth client pays by boleto (type per client), every
-- fifteenth also by card.
INSERT INTO cliente_forma_pagto_recusado (cd_cliente, cd_forma_pagto, ao_operacao_forma_pagto)
SELECT g, 2, 'V' FROM generate_series(100, 399, 10) g
UNION ALL SELECT g, 3, 'C' FROM generate_series(105, 399, 15) g;
INSERT INTO tipo_pagto_cliente (cd_cliente, cd_forma_pagto, cd_tipo_pagto)
SELECT g, 2, CASE WHEN g % 20 = 0 THEN 3 ELSE 2 END FROM generate_series(100, 399, 10) g;

INSERT INTO motivo_cancelamento_venda (cd_motivo, ds_motivo)
VALUES (1, 'Cliente desistiu'), (2, 'Preço acima do combinado'), (3, 'Produto sem estoque'), (4, 'Prazo de entrega'),
       (5, 'Pedido em duplicidade');

-- Price tables of category 1 valid this year: the retail table for everyone, the promotional one for
-- supervisors of level 2 and above.
INSERT INTO tabela_vendas (cd_tabela_vendas, descricao, vigencia_ini, vigencia_fim, ao_nfiscal, supervisao,
                           nivel_aprovacao, cor, cd_categoria)
VALUES (1, 'Tabela Varejo', trunc(current_date, 'YYYY'), NULL, 'S', 'N', NULL, 'clWhite', 1),
       (2, 'Tabela Promocional', trunc(current_date, 'YYYY'), add_months(trunc(current_date, 'YYYY'), 12) - 1, 'S', 'S', 2,
        'clYellow', 1),
       (3, 'Tabela Atacado', trunc(current_date, 'YYYY'), NULL, 'S', 'N', NULL, 'clAqua', 2);
INSERT INTO itens_tabela_vendas (nreg, cd_tabela_vendas, cd_tabela_item, cd_grupo, ao_vl_custo, lucro_produto)
SELECT t * 100 + g, t, t, g, CASE WHEN t = 2 THEN 'S' ELSE 'N' END, (ARRAY[0, 25, -5])[t]
  FROM generate_series(1, 3) t
  CROSS JOIN generate_series(1, 5) g;

-- Contracts: client 100's own contract (two products, a service, a group), an expired one of client
-- 110, and the standard contract "Rede Estrela" that clients 120-129 follow.
INSERT INTO contrato_cliente (nreg, cd_cliente, data_ini, data_fim, ao_permite_alteracao_ped)
VALUES (1, 100, current_date - 90, NULL, 'N'), (2, 110, current_date - 400, current_date - 35, 'S');
INSERT INTO itens_contrato_cliente (nreg, cd_contrato, tipo_item, cd_item, forma_vl, valor)
VALUES (1, 1, 'P', 1001, 'V', 1.99), (2, 1, 'P', 1006, 'V', 21.5), (3, 1, 'S', 30, 'V', 0), (4, 1, 'G', 3, 'P', 8),
       (5, 2, 'P', 1002, 'V', 5);
INSERT INTO contrato_padrao (nreg, descricao, data_ini, data_fim, ao_permite_alteracao_ped)
VALUES (10, 'Rede Estrela', current_date - 30, current_date + 335, 'S');
INSERT INTO itens_contrato_padrao (nreg, cd_contrato, tipo_item, cd_item, forma_vl, valor)
VALUES (1, 10, 'P', 1004, 'V', 3.2), (2, 10, 'G', 1, 'P', 5), (3, 10, 'L', 1, 'P', 2);
UPDATE cliente SET nreg_contrato_padrao = 10 WHERE cd_cliente BETWEEN 120 AND 129;
