-- Keys and join-column indexes of the stand-in's tables, as the ERP has them: a row written under a
-- key already taken, or a document's line naming no document, fails here as it would
-- on the ERP, and the list statements run on the plans Oracle would choose (index lookups by key
-- instead of a scan per row). Loaded after every file that creates a table; no statement of the server
-- changes for them.

-- Join columns: the operator's clients, groups, indexes and stock; a product's stock, bar codes,
-- pictures and tiers; a client's addresses; the services of an index.
CREATE INDEX cliente_categoria_operador_operador_ix ON cliente_categoria_operador (cd_operador, cd_cliente);
CREATE INDEX cliente_categoria_operador_cliente_ix ON cliente_categoria_operador (cd_cliente);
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

-- Master records by their code.
ALTER TABLE cliente ADD CONSTRAINT cliente_pk PRIMARY KEY (cd_cliente);
ALTER TABLE produto ADD CONSTRAINT produto_pk PRIMARY KEY (cd_produto);
ALTER TABLE grupo ADD CONSTRAINT grupo_pk PRIMARY KEY (cd_grupo);
ALTER TABLE indice ADD CONSTRAINT indice_pk PRIMARY KEY (cd_indice);
ALTER TABLE marcas ADD CONSTRAINT marcas_pk PRIMARY KEY (cd_marca);
ALTER TABLE modelos ADD CONSTRAINT modelos_pk PRIMARY KEY (cd_modelo);
ALTER TABLE transportadora ADD CONSTRAINT transportadora_pk PRIMARY KEY (cd_transportadora);
ALTER TABLE plano_contas_produto ADD CONSTRAINT plano_contas_produto_pk PRIMARY KEY (cd_plano_contas_produto);
ALTER TABLE servico ADD CONSTRAINT servico_pk PRIMARY KEY (cd_servico);
ALTER TABLE categoria_cotacao_orcamento ADD CONSTRAINT categoria_cotacao_orcamento_pk PRIMARY KEY (cd_categoria);
ALTER TABLE status ADD CONSTRAINT status_pk PRIMARY KEY (cd_status);
ALTER TABLE tipo_de_cliente ADD CONSTRAINT tipo_de_cliente_pk PRIMARY KEY (tp_cliente);
ALTER TABLE motivo_cancelamento_venda ADD CONSTRAINT motivo_cancelamento_venda_pk PRIMARY KEY (cd_motivo);
ALTER TABLE tipo_pagto ADD CONSTRAINT tipo_pagto_pk PRIMARY KEY (cd_tipo_pagto);
ALTER TABLE fornecedor ADD CONSTRAINT fornecedor_pk PRIMARY KEY (cd_fornecedor);
ALTER TABLE veiculo ADD CONSTRAINT veiculo_pk PRIMARY KEY (nreg);
ALTER TABLE endereco ADD CONSTRAINT endereco_pk PRIMARY KEY (nreg);
ALTER TABLE endereco_cliente ADD CONSTRAINT endereco_cliente_pk PRIMARY KEY (nreg);
ALTER TABLE telefonia ADD CONSTRAINT telefonia_pk PRIMARY KEY (nreg);
ALTER TABLE producao ADD CONSTRAINT producao_pk PRIMARY KEY (cd_producao);
ALTER TABLE unidades ADD CONSTRAINT unidades_pk PRIMARY KEY (cd_unidade);
ALTER TABLE fabricante ADD CONSTRAINT fabricante_pk PRIMARY KEY (cd_fabricante);
ALTER TABLE numero_de_serie ADD CONSTRAINT numero_de_serie_pk PRIMARY KEY (nreg);
ALTER TABLE imagem_produto ADD CONSTRAINT imagem_produto_pk PRIMARY KEY (nreg);
ALTER TABLE conferencia ADD CONSTRAINT conferencia_pk PRIMARY KEY (nreg);
ALTER TABLE local_rest ADD CONSTRAINT local_rest_pk PRIMARY KEY (cd_local_rest);
ALTER TABLE comanda ADD CONSTRAINT comanda_pk PRIMARY KEY (cd_comanda);
ALTER TABLE controle_cliente_rest ADD CONSTRAINT controle_cliente_rest_pk PRIMARY KEY (cd_controle_cliente_rest);
ALTER TABLE produto_complemento ADD CONSTRAINT produto_complemento_pk PRIMARY KEY (cd_produto_complemento);
ALTER TABLE status_cotacao_new ADD CONSTRAINT status_cotacao_new_pk PRIMARY KEY (cd_status_cotacao_new);
ALTER TABLE controle_km_veiculo ADD CONSTRAINT controle_km_veiculo_pk PRIMARY KEY (cd_controle_km_veiculo);
ALTER TABLE retirada_pedido ADD CONSTRAINT retirada_pedido_pk PRIMARY KEY (nreg);

-- An operator's groups, indexes and services, and a product's stock and cost, once per pair.
ALTER TABLE grupo_mobile ADD CONSTRAINT grupo_mobile_pk PRIMARY KEY (cd_operador, cd_grupo);
ALTER TABLE indice_mobile ADD CONSTRAINT indice_mobile_pk PRIMARY KEY (cd_operador, cd_indice);
ALTER TABLE servico_operador ADD CONSTRAINT servico_operador_pk PRIMARY KEY (cd_operador, cd_servico);
ALTER TABLE produto_estoque ADD CONSTRAINT produto_estoque_pk PRIMARY KEY (cd_produto, cd_estoque);
ALTER TABLE custo_produto_empresa ADD CONSTRAINT custo_produto_empresa_pk PRIMARY KEY (cd_produto, id);

-- The order documents: a quotation, service control and counter sale by its code, a budget by its
-- code and version (a new budget, and a line written without a version, is version 1). Their product
-- and service lines by NREG, each naming an existing document; instalments by document and number,
-- each tax calculation run by NREG. (Instalments and tax runs name their document by kind and code
-- together, which a foreign key cannot follow.)
ALTER TABLE orcamento ALTER COLUMN cd_sequencia SET DEFAULT 1;
ALTER TABLE pecas_orcamento ALTER COLUMN cd_sequencia_orc SET DEFAULT 1;
ALTER TABLE servicos_orcamento ALTER COLUMN cd_sequencia_orc SET DEFAULT 1;
ALTER TABLE cotacao ADD CONSTRAINT cotacao_pk PRIMARY KEY (cd_cotacao);
ALTER TABLE cotacao_new ADD CONSTRAINT cotacao_new_pk PRIMARY KEY (cd_cotacao);
ALTER TABLE vendas_balcao ADD CONSTRAINT vendas_balcao_pk PRIMARY KEY (nr_venda);
ALTER TABLE orcamento ADD CONSTRAINT orcamento_pk PRIMARY KEY (cd_orcamento, cd_sequencia);
ALTER TABLE pecas_cotacao ADD CONSTRAINT pecas_cotacao_pk PRIMARY KEY (nreg),
  ADD CONSTRAINT pecas_cotacao_documento_fk FOREIGN KEY (cd_cotacao) REFERENCES cotacao;
ALTER TABLE servicos_cotacao ADD CONSTRAINT servicos_cotacao_pk PRIMARY KEY (nreg),
  ADD CONSTRAINT servicos_cotacao_documento_fk FOREIGN KEY (cd_cotacao) REFERENCES cotacao;
ALTER TABLE pecas_cotacao_new ADD CONSTRAINT pecas_cotacao_new_pk PRIMARY KEY (nreg),
  ADD CONSTRAINT pecas_cotacao_new_documento_fk FOREIGN KEY (cd_cotacao) REFERENCES cotacao_new;
ALTER TABLE servicos_cotacao_new ADD CONSTRAINT servicos_cotacao_new_pk PRIMARY KEY (nreg),
  ADD CONSTRAINT servicos_cotacao_new_documento_fk FOREIGN KEY (cd_cotacao) REFERENCES cotacao_new;
ALTER TABLE itens_venda_balcao ADD CONSTRAINT itens_venda_balcao_pk PRIMARY KEY (nreg),
  ADD CONSTRAINT itens_venda_balcao_documento_fk FOREIGN KEY (nr_venda) REFERENCES vendas_balcao;
ALTER TABLE pecas_orcamento ADD CONSTRAINT pecas_orcamento_pk PRIMARY KEY (nreg),
  ADD CONSTRAINT pecas_orcamento_documento_fk FOREIGN KEY (cd_orcamento, cd_sequencia_orc) REFERENCES orcamento;
ALTER TABLE servicos_orcamento ADD CONSTRAINT servicos_orcamento_pk PRIMARY KEY (nreg),
  ADD CONSTRAINT servicos_orcamento_documento_fk FOREIGN KEY (cd_orcamento, cd_sequencia_orc) REFERENCES orcamento;
ALTER TABLE vencimento_pedido ADD CONSTRAINT vencimento_pedido_pk PRIMARY KEY (tipo_pedido, codigo, parcela);
ALTER TABLE calculo_imposto ADD CONSTRAINT calculo_imposto_pk PRIMARY KEY (nreg);

-- Deliveries with their items, volumes, photos and absences; stock issues, transfers, receipts and
-- inventories with their items.
ALTER TABLE logistica ADD CONSTRAINT logistica_pk PRIMARY KEY (cd_logistica);
ALTER TABLE itens_logistica ADD CONSTRAINT itens_logistica_pk PRIMARY KEY (cd_item_logistica),
  ADD CONSTRAINT itens_logistica_documento_fk FOREIGN KEY (cd_logistica) REFERENCES logistica;
ALTER TABLE volume_logistica ADD CONSTRAINT volume_logistica_pk PRIMARY KEY (cd_volume_logistica),
  ADD CONSTRAINT volume_logistica_documento_fk FOREIGN KEY (cd_logistica) REFERENCES logistica;
ALTER TABLE volume_itens_logistica ADD CONSTRAINT volume_itens_logistica_pk PRIMARY KEY (cd_volume_itens_logistica),
  ADD CONSTRAINT volume_itens_logistica_volume_fk FOREIGN KEY (cd_volume_logistica) REFERENCES volume_logistica;
ALTER TABLE logistica_foto ADD CONSTRAINT logistica_foto_pk PRIMARY KEY (cd_logistica_foto),
  ADD CONSTRAINT logistica_foto_documento_fk FOREIGN KEY (cd_logistica) REFERENCES logistica;
ALTER TABLE logistica_ausencia ADD CONSTRAINT logistica_ausencia_pk PRIMARY KEY (cd_logistica_ausencia),
  ADD CONSTRAINT logistica_ausencia_documento_fk FOREIGN KEY (cd_logistica) REFERENCES logistica;
ALTER TABLE saida_estoque ADD CONSTRAINT saida_estoque_pk PRIMARY KEY (nr_saida);
ALTER TABLE itens_saida_estoque ADD CONSTRAINT itens_saida_estoque_pk PRIMARY KEY (nreg),
  ADD CONSTRAINT itens_saida_estoque_documento_fk FOREIGN KEY (nr_saida) REFERENCES saida_estoque;
ALTER TABLE transferencia_estoque ADD CONSTRAINT transferencia_estoque_pk PRIMARY KEY (nr_transferencia);
ALTER TABLE itens_transferencia_estoque ADD CONSTRAINT itens_transferencia_estoque_pk PRIMARY KEY (nreg),
  ADD CONSTRAINT itens_transferencia_estoque_documento_fk FOREIGN KEY (nr_transferencia) REFERENCES transferencia_estoque;
ALTER TABLE entrada_estoque ADD CONSTRAINT entrada_estoque_pk PRIMARY KEY (nr_entrada);
ALTER TABLE itens_entrada_estoque ADD CONSTRAINT itens_entrada_estoque_pk PRIMARY KEY (nreg),
  ADD CONSTRAINT itens_entrada_estoque_documento_fk FOREIGN KEY (nr_entrada) REFERENCES entrada_estoque;
ALTER TABLE inventario_estoque ADD CONSTRAINT inventario_estoque_pk PRIMARY KEY (nr_inventario);
ALTER TABLE itens_inventario_estoque ADD CONSTRAINT itens_inventario_estoque_pk PRIMARY KEY (nreg),
  ADD CONSTRAINT itens_inventario_estoque_documento_fk FOREIGN KEY (nr_inventario) REFERENCES inventario_estoque;

-- Restaurant launches with their lines and each line's complements; bar-code tickets with their tables.
ALTER TABLE lancamento_rest ADD CONSTRAINT lancamento_rest_pk PRIMARY KEY (cd_lancamento_rest);
ALTER TABLE itens_lancamento_rest ADD CONSTRAINT itens_lancamento_rest_pk PRIMARY KEY (cd_itens_lancamento_rest),
  ADD CONSTRAINT itens_lancamento_rest_documento_fk FOREIGN KEY (cd_lancamento_rest) REFERENCES lancamento_rest;
ALTER TABLE itens_lancamento_rest_comp ADD CONSTRAINT itens_lancamento_rest_comp_item_fk
  FOREIGN KEY (cd_itens_lancamento_rest) REFERENCES itens_lancamento_rest;
ALTER TABLE comesa_codigo_barra ADD CONSTRAINT comesa_codigo_barra_pk PRIMARY KEY (codigo);
ALTER TABLE comesa_codigo_barra_item ADD CONSTRAINT comesa_codigo_barra_item_documento_fk
  FOREIGN KEY (codigo) REFERENCES comesa_codigo_barra;

-- Numbering: the sequences of the tables the demo data or the tests' fixtures fill with codes of
-- their own start above them (those codes stay below 100000), so that a record made on a device never
-- takes the key of one already there. The others start at 1 (or where their file starts them).
ALTER SEQUENCE seq_nreg_item START WITH 100001 RESTART;
ALTER SEQUENCE seq_imagem_produto START WITH 100001 RESTART;
ALTER SEQUENCE seq_retirada_pedido START WITH 100001 RESTART;
ALTER SEQUENCE seq_lancamento_rest START WITH 100001 RESTART;
ALTER SEQUENCE seq_itens_lancamento_rest START WITH 100001 RESTART;
ALTER SEQUENCE seq_controle_cliente_rest START WITH 100001 RESTART;
ALTER SEQUENCE seq_itens_entrada_estoque START WITH 100001 RESTART;
ALTER SEQUENCE seq_numero_de_serie START WITH 100001 RESTART;
ALTER SEQUENCE seq_apro_serv_orc START WITH 100001 RESTART;
ALTER SEQUENCE seq_hora_trab_serv_orc START WITH 100001 RESTART;
