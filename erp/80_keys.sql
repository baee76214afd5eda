-- Keys and join-column indexes of the stand-in's tables, as the ERP has them, so that the list
-- statements run on the plans Oracle would choose (index lookups by key instead of a scan per row).
-- Loaded after every file that creates a table; no statement of the server changes for them.

-- Key columns of the tables the lists read by code (indexes, not constraints: the demo data of several
-- domains repeat some groups and products).
CREATE INDEX cliente_key_ix ON cliente (cd_cliente);
CREATE INDEX produto_key_ix ON produto (cd_produto);
CREATE INDEX grupo_key_ix ON grupo (cd_grupo);
CREATE INDEX indice_key_ix ON indice (cd_indice);
CREATE INDEX marcas_key_ix ON marcas (cd_marca);
CREATE INDEX modelos_key_ix ON modelos (cd_modelo);
CREATE INDEX transportadora_key_ix ON transportadora (cd_transportadora);
CREATE INDEX plano_contas_produto_key_ix ON plano_contas_produto (cd_plano_contas_produto);
CREATE INDEX servico_key_ix ON servico (cd_servico);

-- Join columns: the operator's clients, groups, indexes and stock; a product's stock, bar codes,
-- pictures and tiers; a client's addresses; the services of an index.
CREATE INDEX cliente_categoria_operador_operador_ix ON cliente_categoria_operador (cd_operador, cd_cliente);
CREATE INDEX cliente_categoria_operador_cliente_ix ON cliente_categoria_operador (cd_cliente);
CREATE INDEX grupo_mobile_operador_ix ON grupo_mobile (cd_operador, cd_grupo);
CREATE INDEX indice_mobile_operador_ix ON indice_mobile (cd_operador, cd_indice);
CREATE INDEX produto_grupo_ix ON produto (cd_grupo);
CREATE INDEX produto_estoque_estoque_ix ON produto_estoque (cd_estoque, cd_produto);
CREATE INDEX produto_estoque_produto_ix ON produto_estoque (cd_produto);
CREATE INDEX codigo_barra_produto_ix ON codigo_barra (cd_produto);
CREATE INDEX imagem_produto_produto_ix ON imagem_produto (cd_produto);
CREATE INDEX produto_escalonado_produto_ix ON produto_escalonado (cd_produto);
CREATE INDEX seguradora_indice_indice_ix ON seguradora_indice (cd_indice);
CREATE INDEX servico_indice_ix ON servico (cd_indice);
CREATE INDEX endereco_cliente_ix ON endereco (cd_cliente);
CREATE INDEX operador_modulo_mobile_modulo_ix ON operador_modulo_mobile (cd_modulo_mobile, cd_operador);
CREATE INDEX itens_tabela_vendas_tabela_ix ON itens_tabela_vendas (cd_tabela_vendas);
CREATE INDEX contrato_cliente_cliente_ix ON contrato_cliente (cd_cliente);
CREATE INDEX itens_contrato_cliente_contrato_ix ON itens_contrato_cliente (cd_contrato, tipo_item, cd_item);
CREATE INDEX itens_contrato_padrao_contrato_ix ON itens_contrato_padrao (cd_contrato, tipo_item, cd_item);
CREATE INDEX cliente_contrato_padrao_ix ON cliente (nreg_contrato_padrao);

CREATE INDEX contato_cliente_ix ON contato (cd_cliente);

-- The order documents' keys, as the ERP has them: a quotation, service control and counter sale by
-- its code, a budget by its code and version (a new budget is version 1). A document written under a
-- code already taken fails here as it would on the ERP, instead of two documents sharing the code.
ALTER TABLE orcamento ALTER COLUMN cd_sequencia SET DEFAULT 1;
ALTER TABLE cotacao ADD CONSTRAINT cotacao_pk PRIMARY KEY (cd_cotacao);
ALTER TABLE cotacao_new ADD CONSTRAINT cotacao_new_pk PRIMARY KEY (cd_cotacao);
ALTER TABLE vendas_balcao ADD CONSTRAINT vendas_balcao_pk PRIMARY KEY (nr_venda);
ALTER TABLE orcamento ADD CONSTRAINT orcamento_pk PRIMARY KEY (cd_orcamento, cd_sequencia);
