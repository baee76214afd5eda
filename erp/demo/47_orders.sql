-- Demo data for the orders: a client with a delivery address, payment forms and types, products and a
-- service, the status and notice parameters, and one open quotation with its lines.
INSERT INTO cliente (cd_cliente, no_cliente) VALUES (10, 'Padaria São João'), (11, 'Mercado Boa Vista');
INSERT INTO endereco_cliente (nreg, cd_cliente, endereco, bairro, cidade, estado, ao_principal)
VALUES (1, 10, 'Rua Ipiranga, 45', 'Centro', 'Campinas', 'SP', 'S'),
       (2, 11, 'Av. Norte, 900', 'Boa Vista', 'Recife', 'PE', 'S');
INSERT INTO formas_de_pagamento (cd_forma_pagto, descricao, entrada, qtd_parcelas, intervalo, perc_acrescimo)
VALUES (1, '30/60 dias', 30, 2, 30, 0), (2, 'À vista', 0, 1, 30, 0), (3, 'Cartão 3x', 30, 3, 30, 2.5)
-- The sales demo may already list these forms: keep its names, add the instalment terms.
ON CONFLICT (cd_forma_pagto) DO UPDATE SET entrada = EXCLUDED.entrada, qtd_parcelas = EXCLUDED.qtd_parcelas,
  intervalo = EXCLUDED.intervalo, perc_acrescimo = EXCLUDED.perc_acrescimo;
INSERT INTO tipo_pagto (cd_tipo_pagto, descricao) VALUES (1, 'Boleto'), (2, 'Cartão de crédito'), (3, 'Dinheiro');
INSERT INTO produto (cd_produto, no_produto, tipo_composicao, aliquota_ipi, peso, ativo)
VALUES ('4701', 'Farinha de trigo 25 kg', 'N', 0, 25, 'S'),
       ('4702', 'Fermento biológico 500 g', 'N', 10, 0.5, 'S'),
       ('4703', 'Açúcar refinado 5 kg', 'N', 5, 5, 'S');
INSERT INTO servico (cd_servico, ds_servico, aliquota_iss) VALUES (1, 'Instalação de forno', 5);
INSERT INTO parametro (chave, valor) VALUES ('CD_STATUS_COTACAO_MOBILE', '4'), ('CD_OPERADOR_MOBILE_AVISO', '1');

-- What the quotation report joins: client 10's delivery address (the quotation takes it when it is
-- written), its RG, and the company's logo.
UPDATE cliente SET sobrenome = 'Ltda', rg = '123.456.789.110', cpf = '12.345.678/0001-55',
                   email = 'compras@padariasaojoao.com.br', telefone = '(19) 3251-4400'
 WHERE cd_cliente = 10;
INSERT INTO endereco (nreg, cd_cliente, ds_endereco, nr_endereco, bairro, cep, cidade, estado, tp_endereco)
VALUES (1010, 10, 'Rua Ipiranga', '45', 'Centro', '13010-000', 'Campinas', 'SP', 'E');
UPDATE empresa SET logotipo = decode(
  'iVBORw0KGgoAAAANSUhEUgAAADwAAAAUCAIAAABeYcl+AAAAUUlEQVR42mP4PwQBw6ijB9TRJ+TkMNHgdTRW5w42pzOQ5OJB4m4qOFrEZgF9EBZH'
  'E+liTHePOnrU0aOOHnX00HP0yKpcRtseI6eVN9oJoBUAALkrR5a4uPGcAAAAAElFTkSuQmCC', 'base64')
 WHERE id = 1;

-- Quotation 900 of client 10 by operator 1, two products, recomputed totals.
INSERT INTO cotacao (cd_cotacao, cd_cliente, descricao, id, cd_forma_pagto, cd_tipo_pagto, cd_operador, cd_estoque,
                     origem, nreg_endereco_entrega, dt_cotacao, aoencerramento, ao_cancelado, desconto, vl_frete,
                     vl_total_liquido, vl_total_pecas, vl_total_desconto, vl_total_servicos)
VALUES (900, 10, 'Cotação realizada pelo VIMO Mobile', 1, 1, 1, 1, 1, 'R', 1, sysdate(), 'N', 'N', 0, 0,
        1307.50, 1285.00, 0, 0);
INSERT INTO pecas_cotacao (nreg, cd_cotacao, cd_produto, quantidade, vl_unitario, vl_desconto, vl_acrescimo,
                           vl_ipi, item_rejeitado, origem)
VALUES (nextval('seq_nreg_item'), 900, '4701', 10, 106.00, 0, 0, 0, 'N', 'M'),
       (nextval('seq_nreg_item'), 900, '4702', 15, 15.00, 0, 0, 22.50, 'N', 'M');
