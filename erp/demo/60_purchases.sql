-- Demo data for purchases and photos: products to request (one bought twice, one never), suppliers
-- with a receipt, an account payable, an outsourced service and a collection, a client with the
-- data-protection document configured. Photos the upload writes go under C:\ERP\Uploads, which
-- scripts/demo.sh maps into the demo's state folder. Operators and stock places come from
-- erp/demo/20_access.sql (operator 1 Ana Souza; stocks 1 and 2); every other code is this file's own.

INSERT INTO parametro (chave, ds_parametro, valor)
VALUES ('CAMINHO_DADOS_CLIENTE', 'Pasta dos dados cadastrais', 'C:\ERP\Uploads\DadosCadastrais\'),
       ('CAMINHO_FOTO_OPERADOR', 'Pasta das fotos dos operadores', 'C:\ERP\Uploads\Operadores'),
       ('CAMINHO_IMAGEM_PRODUTO', 'Pasta das imagens de produto', 'C:\ERP\Uploads\Produtos'),
       ('CODIGO_DOCUMENTO_LGPD', 'Documento do consentimento LGPD', '1')
ON CONFLICT (chave) DO NOTHING;

INSERT INTO produto (cd_produto, no_produto, ativo) VALUES ('CMP-PAPEL', 'Papel A4 (caixa)', 'S'),
       ('CMP-TONER', 'Toner da impressora', 'S'), ('CMP-LUVA', 'Luvas de proteção (par)', 'S');

INSERT INTO fornecedor (cd_fornecedor, ds_fornecedor, telefone, cidade, estado)
VALUES (9700, 'Papelaria Central', '(19) 3234-1000', 'Campinas', 'SP'),
       (9701, 'Refrigeração Polar', '(19) 3234-2000', 'Campinas', 'SP');

-- Receipts of Papelaria Central: the paper was bought twice (the last time 40 boxes), the toner once.
INSERT INTO entrada_estoque (nr_entrada, dt_entrada, cd_fornecedor, ao_cancelado)
VALUES (9710, DATE '2026-10-05', 9700, 'N'), (9711, DATE '2026-11-20', 9700, 'N');
INSERT INTO itens_entrada_estoque (nr_entrada, qtd_entrada, cd_produto)
VALUES (9710, 25, 'CMP-PAPEL'), (9710, 2, 'CMP-TONER'), (9711, 40, 'CMP-PAPEL');

INSERT INTO contas_pagar (nr_conta, cd_fornecedor, dt_vencimento, vl_conta, nr_documento)
VALUES (9720, 9700, DATE '2026-12-20', 1250.00, 'NF 4471');
INSERT INTO servico_terceiro (cd_servico_ter, ds_servico_ter) VALUES (9730, 'Manutenção da câmara fria');
INSERT INTO fornecedor_serv_terceiro (cd_servico_ter, cd_fornecedor) VALUES (9730, 9701);
INSERT INTO coleta (cd_coleta, dt_coleta) VALUES (9740, DATE '2026-12-01');
INSERT INTO fornecedor_coleta (cd_coleta, cd_fornecedor) VALUES (9740, 9700);

INSERT INTO cliente (cd_cliente, no_cliente, sobrenome, apelido) VALUES (9750, 'Oficina', 'do Carlos', 'Oficina do Carlos');
INSERT INTO documento_cadastro_cliente (nreg, ds_documento) VALUES (1, 'Termo de consentimento LGPD'),
       (2, 'Contrato social');
