-- Demo data for the logistics app: carrier 1 (Transportes Rápido Sul, password 1234) with two
-- vehicles and five designated deliveries of several kinds (a counter sale with volumes, a budget, a
-- stock issue, a quotation and one whose address cannot be resolved), a pending budget and a pending
-- counter sale to designate, and a withdrawal with nulls behind the counter sale. Pictures the
-- uploads write go under C:\ERP\Uploads, which scripts/demo.sh maps into the demo's state folder.
-- Loaded only into the demo database; reads nothing of the other demo files (its clients, products
-- and addresses have codes of their own).

INSERT INTO parametro (chave, ds_parametro, valor)
VALUES ('CAMINHO_IMAGEM', 'Pasta de imagens do ERP', 'C:\ERP\Uploads\'),
       ('AO_UTILIZA_CONTROLE_ROMANEIO', 'Valida a entrega finalizada', 'S'),
       ('COD_TIPO_ENDERECO_ENTREGA', 'Tipo de endereço de entrega', 'E')
ON CONFLICT (chave) DO NOTHING;

INSERT INTO transportadora (cd_transportadora, no_transportadora, abreviado_mobile, senha_mobile, ao_permite_designar, ativo)
VALUES (1, 'Transportes Rápido Sul', 'RAPIDO SUL', '1234', 'S', 'S'),
       (2, 'Entregas Expressas', 'EXPRESSAS', '4321', 'N', 'S'),
       (3, 'Transportadora Antiga', 'ANTIGA', '1111', 'N', 'N');

INSERT INTO marcas (cd_marca, ds_marca) VALUES (901, 'Volvo'), (902, 'Fiat'), (903, 'Mercedes-Benz');
INSERT INTO modelos (cd_modelo, ds_modelo) VALUES (901, 'FH 540'), (902, 'Ducato'), (903, 'Accelo 815');
INSERT INTO veiculo (nreg, placa, cd_marca, cd_modelo)
VALUES (9101, 'RSU-1A23', 901, 901), (9102, 'RSU-4B56', 902, 902), (9103, 'EXP-7C89', 903, 903);
INSERT INTO motorista (cd_transportadora, nreg_veiculo) VALUES (1, 9101), (1, 9102), (2, 9103);

INSERT INTO tipo_de_endereco (tp_endereco, ds_endereco) VALUES ('E', 'Entrega'), ('C', 'Cobrança')
ON CONFLICT (tp_endereco) DO NOTHING;
INSERT INTO cliente (cd_cliente, no_cliente, sobrenome, apelido, telefone, celular, email, cd_fornecedor)
VALUES (9001, 'Padaria', 'Boa Vista', 'Padaria Boa Vista', '(19) 3251-0001', '(19) 99871-0001', 'padaria@exemplo.com.br', 9500),
       (9002, 'Mercado', 'Central', 'Mercado Central', '(19) 3251-0002', NULL, NULL, NULL),
       (9003, 'Bar', 'do Zé', 'Bar do Zé', NULL, NULL, NULL, NULL);
INSERT INTO endereco (nreg, cd_cliente, tp_endereco, ds_endereco, nr_endereco, bairro, cep, cidade, estado, ponto_ref)
VALUES (90011, 9001, 'E', 'Rua das Palmeiras', '120', 'Centro', '13010-100', 'Campinas', 'SP', 'Ao lado da farmácia'),
       (90012, 9001, 'C', 'Av. Brasil', '2000', 'Jardim América', '13070-000', 'Campinas', 'SP', NULL),
       (90021, 9002, 'C', 'Rua XV de Novembro', NULL, 'Cambuí', '13025-000', 'Campinas', 'SP', NULL);
INSERT INTO fornecedor (cd_fornecedor, ds_fornecedor, telefone, endereco, bairro, cep, cidade, estado)
VALUES (9500, 'Padaria Boa Vista (fornecedor)', '(19) 3251-0001', 'Rua das Palmeiras, 120', 'Centro', '13010-100', 'Campinas', 'SP'),
       (9501, 'Distribuidora Campinas', '(19) 3232-5000', 'Rod. Anhanguera, km 98', 'Distrito Industrial', '13065-000', 'Campinas', 'SP');
INSERT INTO produto (cd_produto, no_produto, ativo) VALUES ('LOG-CIM', 'Cimento CP II 50 kg', 'S'),
       ('LOG-ARE', 'Areia média (m³)', 'S'), ('LOG-BRI', 'Brita 1 (m³)', 'S');

-- The documents behind the deliveries, with their lines.
INSERT INTO vendas_balcao (nr_venda, cd_cliente, observacao, cd_cli_fornecedor, nreg_endereco_entrega, nreg_endereco_icms)
VALUES (95001, 9001, 'Entregar pela porta dos fundos', 9501, 90011, 90012),
       (95002, 9003, NULL, 9501, 99999, NULL),
       (95003, 9001, NULL, 9501, 90011, NULL);
INSERT INTO itens_venda_balcao (nreg, nr_venda, cd_produto, quantidade)
VALUES (95011, 95001, 'LOG-CIM', 10), (95012, 95001, 'LOG-ARE', 2.5), (95013, 95001, 'LOG-BRI', 3),
       (95021, 95002, 'LOG-CIM', 1), (95031, 95003, 'LOG-CIM', 4);
INSERT INTO orcamento (cd_orcamento, cd_sequencia, cd_cliente, observacao, cd_cli_fornecedor, nreg_endereco_icms)
VALUES (97001, 1, 9002, 'Orçamento aprovado', 9501, 90021), (97002, 1, 9002, NULL, 9501, 90021);
INSERT INTO pecas_orcamento (nreg, cd_orcamento, cd_produto, quantidade)
VALUES (97011, 97001, 'LOG-CIM', 20), (97021, 97002, 'LOG-BRI', 5);
INSERT INTO saida_estoque (nr_saida, observacao) VALUES (98001, 'Reposição da loja');
INSERT INTO itens_saida_estoque (nreg, nr_saida, cd_produto, quantidade) VALUES (98011, 98001, 'LOG-ARE', 6);
INSERT INTO cotacao (cd_cotacao, cd_cliente, observacao, cd_cli_fornecedor, nreg_endereco_entrega)
VALUES (96001, 9001, 'Cotação', 9501, 90011);

-- A withdrawal with nulls: only the client, the document and its kind are known.
INSERT INTO retirada_pedido (nreg, cd_cliente, chave, tipo) VALUES (9901, 9001, 95001, 'V');
-- Its delivery is the demo's counter sale below, not the one the ERP made for it.
DELETE FROM logistica WHERE cd_retirada = 9901;

INSERT INTO logistica (cd_logistica, tipo_venda, nr_venda, cd_seq, status, tipo, cd_cliente, cd_transportadora,
                       dt_designacao, obs_desig, cd_retirada)
VALUES (9001, 'V', 95001, 0, 'D', 'E', 9001, 1, DATE '2026-12-10', 'Cliente pede entrega antes das 10h', 9901),
       (9002, 'O', 97001, 1, 'D', 'E', 9002, 1, DATE '2026-12-10', NULL, NULL),
       (9003, 'SE', 98001, NULL, 'D', 'E', 9001, 1, DATE '2026-12-11', NULL, NULL),
       (9004, 'V', 95002, 0, 'D', 'E', 9003, 1, DATE '2026-12-11', 'Endereço não encontrado', NULL),
       (9005, 'O', 97002, 1, 'P', 'E', 9002, NULL, NULL, NULL, NULL),
       (9006, 'V', 95003, 0, 'P', 'E', 9001, NULL, NULL, NULL, NULL),
       (9007, 'C', 96001, NULL, 'D', 'E', 9001, 1, DATE '2026-12-12', NULL, NULL);
INSERT INTO itens_logistica (cd_logistica, cd_item, qtd, nreg_itens, nreg_conferencia, cd_item_logistica)
VALUES (9001, 'LOG-CIM', 10, 95011, 0, '90011'), (9001, 'LOG-ARE', 2.5, 95012, 0, '90012'),
       (9001, 'LOG-BRI', 3, 95013, 0, '90013'), (9002, 'LOG-CIM', 20, 97011, 0, '90021'),
       (9003, 'LOG-ARE', 6, 98011, 0, '90031'), (9004, 'LOG-CIM', 1, 95021, 0, '90041');
INSERT INTO volume_logistica (cd_volume_logistica, cd_logistica, nr_volume, codigo_barra)
VALUES (9001, 9001, 1, 'VOL-95001-1'), (9002, 9001, 2, 'VOL-95001-2'), (9003, 9002, 1, 'VOL-97001-1');
INSERT INTO volume_itens_logistica (cd_volume_itens_logistica, cd_volume_logistica, cd_item_logistica, quantidade)
VALUES (9001, 9001, '90011', 10), (9002, 9002, '90012', 2.5), (9003, 9002, '90013', 3), (9004, 9003, '90021', 20);
