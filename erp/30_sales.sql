-- Stand-in ERP, sales: clients, products, prices, budgets, counter sales, quotations, invoices, order history and dashboards.
-- Tables and columns the server's statements read and write (types follow the column prefixes:
-- CD_/NR_/NREG/VL_/QTD_ numbers, DT_ dates, AO_ flags, product codes text). Views of the ERP that
-- the statements only read are tables here. Later domains extend these tables with ALTER TABLE.

CREATE TABLE categoria_cotacao_orcamento (
  cd_categoria NUMERIC,
  ds_categoria VARCHAR2(200),
  cd_historico_obs_venda_balcao NUMERIC
);

CREATE TABLE cliente (
  cd_cliente NUMERIC,
  no_cliente VARCHAR2(200),
  sobrenome VARCHAR2(200),
  apelido VARCHAR2(200),
  cpf VARCHAR2(200),
  telefone VARCHAR2(200),
  celular VARCHAR2(200),
  email VARCHAR2(200),
  tab_preco_util VARCHAR2(200),
  cd_historico_obs_venda_balcao NUMERIC,
  dt_inicial DATE,
  dt_final DATE,
  cd_cli_fornecedor NUMERIC,
  cd_cotacao NUMERIC,
  cd_estoque_destino NUMERIC,
  tp_cliente VARCHAR2(200),
  nr_transferencia NUMERIC,
  cd_fornecedor NUMERIC
);

CREATE TABLE cliente_categoria_operador (
  cd_operador NUMERIC,
  cd_historico_obs_venda_balcao NUMERIC,
  cd_categoria NUMERIC,
  cd_cliente NUMERIC,
  ao_mobile VARCHAR2(20)
);

CREATE TABLE codigo_barra (
  cd_produto VARCHAR2(60),
  codigo_barra VARCHAR2(60)
);

CREATE TABLE conferencia (
  qtd_dev NUMERIC,
  chave_item VARCHAR2(200),
  nreg NUMERIC,
  tipo VARCHAR2(20),
  qtd_conferencia NUMERIC,
  cd_itens_prod NUMERIC
);

CREATE TABLE cotacao (
  cd_cli_fornecedor NUMERIC,
  cd_cotacao NUMERIC,
  cd_estoque_destino NUMERIC,
  nr_transferencia NUMERIC,
  cd_fornecedor NUMERIC,
  observacao VARCHAR2(200),
  nr_saida NUMERIC,
  ao_cancelado VARCHAR2(20),
  cd_transportadora NUMERIC,
  nreg_endereco_entrega NUMERIC,
  dt_cotacao DATE,
  cd_cliente NUMERIC,
  vl_total_liquido NUMERIC,
  nreg_endereco_icms NUMERIC,
  vl_total_pecas NUMERIC,
  vl_total_desconto NUMERIC,
  nr_nota NUMERIC,
  aoencerramento VARCHAR2(200),
  cd_orcamento NUMERIC,
  cd_operador_realizacao NUMERIC,
  vl_frete NUMERIC
);

CREATE TABLE cotacao_new_telefonia (
  cd_cotacao NUMERIC,
  nreg_telefonia NUMERIC
);

CREATE TABLE devolucao (
  vl_total_dev NUMERIC,
  vl_ipi NUMERIC,
  vl_icms_sub NUMERIC,
  chave_ori VARCHAR2(60),
  tipo VARCHAR2(20),
  cd_historico_obs_venda_balcao NUMERIC,
  sequencia_ori NUMERIC,
  dt_inicial DATE,
  dt_final DATE,
  qtd NUMERIC,
  cd_produto VARCHAR2(60)
);

CREATE TABLE grupo (
  ds_grupo VARCHAR2(200),
  cd_grupo NUMERIC,
  caminho_imagem VARCHAR2(200),
  ao_mobile_restaurante VARCHAR2(20),
  ao_ativo VARCHAR2(20)
);

CREATE TABLE grupo_mobile (
  cd_grupo NUMERIC,
  cd_operador NUMERIC
);

CREATE TABLE historico_obs_cotacao (
  obs VARCHAR2(200),
  cd_cotacao NUMERIC,
  cd_historico_obs_cotacao NUMERIC
);

CREATE TABLE historico_obs_orcamento (
  dt_inicial DATE,
  dt_final DATE,
  obs VARCHAR2(200),
  cd_orcamento NUMERIC,
  cd_historico_obs_orcamento NUMERIC,
  cd_cotacao NUMERIC
);

CREATE TABLE historico_obs_venda_balcao (
  nr_venda NUMERIC,
  cd_historico_obs_venda_balcao NUMERIC,
  dt_inicial DATE,
  dt_final DATE,
  obs VARCHAR2(200),
  cd_orcamento NUMERIC,
  cd_cotacao NUMERIC
);

CREATE TABLE imagem_produto (
  cd_imagem NUMERIC,
  ao_excluida VARCHAR2(20),
  tamanho_img VARCHAR2(200),
  ao_mobile VARCHAR2(20),
  cd_produto VARCHAR2(60),
  nreg NUMERIC
);

CREATE TABLE indice (
  cd_indice NUMERIC,
  ds_indice VARCHAR2(200)
);

CREATE TABLE indice_mobile (
  cd_indice NUMERIC,
  cd_operador NUMERIC
);

CREATE TABLE inventario_estoque (
  cd_estoque NUMERIC,
  nr_inventario NUMERIC,
  dt_inventario DATE,
  dt_encerramento DATE,
  dt_cancelamento DATE,
  status VARCHAR2(20)
);

CREATE TABLE itens_inventario_estoque (
  nr_inventario NUMERIC,
  cd_produto VARCHAR2(60),
  nreg NUMERIC,
  qtd_conferida NUMERIC,
  qtd_contada NUMERIC,
  unidade_estoque VARCHAR2(200)
);

CREATE TABLE itens_logistica (
  vl_total NUMERIC,
  cd_logistica NUMERIC,
  cd_historico_obs_venda_balcao NUMERIC,
  dt_inicial DATE,
  dt_final DATE,
  vl_ipi NUMERIC,
  qtd NUMERIC,
  vl_icms_sub NUMERIC,
  qtd_dev NUMERIC,
  nreg_conferencia NUMERIC,
  cd_item VARCHAR2(60),
  nreg_itens NUMERIC,
  cd_item_logistica VARCHAR2(60)
);

CREATE TABLE itens_nota_fiscal (
  cd_produto VARCHAR2(60),
  vl_unitario NUMERIC,
  desconto NUMERIC,
  qtd NUMERIC,
  vl_acrescimo NUMERIC,
  vl_total NUMERIC,
  qtd_devolucao NUMERIC,
  nr_da_nota NUMERIC
);

CREATE TABLE itens_numero_serie (
  defeito VARCHAR2(200),
  detalhe VARCHAR2(200),
  cd_itens_numero_serie NUMERIC,
  cd_cotacao NUMERIC,
  cd_serv_info_cot_new NUMERIC
);

CREATE TABLE itens_producao (
  cd_produto VARCHAR2(60),
  qtd_utilizada NUMERIC,
  cd_itens_producao NUMERIC,
  cd_producao NUMERIC
);

CREATE TABLE itens_produto_campo_calculado (
  cd_produto_campo_calculado VARCHAR2(60),
  tipo VARCHAR2(20),
  chave VARCHAR2(60),
  cd_produto_pai VARCHAR2(60),
  nreg_chave NUMERIC,
  resultado NUMERIC
);

CREATE TABLE itens_venda_balcao (
  cd_produto VARCHAR2(60),
  vl_unitario_acrescimo NUMERIC,
  qtd_dev NUMERIC,
  nreg NUMERIC,
  nr_venda NUMERIC,
  vl_total NUMERIC,
  vl_desconto NUMERIC,
  vl_acrescimo NUMERIC,
  vl_icms_sub_pobr NUMERIC,
  cd_sequencia_orc NUMERIC,
  qtd_produto NUMERIC,
  qtd_devolucao NUMERIC,
  vl_ipi NUMERIC,
  quantidade NUMERIC,
  cd_orcamento NUMERIC,
  vl_icms_sub NUMERIC,
  cd_servico NUMERIC,
  cd_producao NUMERIC
);

CREATE TABLE itens_venda_composto (
  vl_ipi NUMERIC,
  tipo_venda VARCHAR2(200),
  nreg_pecas NUMERIC,
  peso_total NUMERIC,
  qtd_total NUMERIC,
  qtd NUMERIC,
  cd_produto VARCHAR2(60),
  vl_icms_sub NUMERIC,
  vl_icms NUMERIC,
  vl_pis NUMERIC,
  vl_cofins NUMERIC
);

CREATE TABLE logistica (
  nr_venda NUMERIC,
  cd_logistica NUMERIC,
  tipo_venda VARCHAR2(200),
  cd_historico_obs_venda_balcao NUMERIC,
  cd_transportadora NUMERIC,
  nr_nota NUMERIC,
  dt_inicial DATE,
  dt_final DATE,
  qtd_dev NUMERIC,
  dt_sincronismo_mobile DATE,
  cd_seq NUMERIC,
  cd_cliente NUMERIC,
  status VARCHAR2(20),
  tipo VARCHAR2(20),
  cd_romaneio NUMERIC,
  dt_designacao DATE,
  qtd NUMERIC,
  assinatura_romaneio VARCHAR2(200),
  obs VARCHAR2(200),
  ao_mobile VARCHAR2(20),
  dt_finalizacao DATE,
  obs_desig VARCHAR2(200),
  cd_retirada NUMERIC,
  dt_entrega DATE,
  obs_validacao VARCHAR2(200),
  latitude VARCHAR2(200),
  longitude VARCHAR2(200),
  validado VARCHAR2(200)
);

CREATE TABLE marcas (
  cd_marca NUMERIC,
  ds_marca VARCHAR2(200)
);

CREATE TABLE modelos (
  cd_modelo NUMERIC,
  ds_modelo VARCHAR2(200)
);

CREATE TABLE motivo_cancelamento_venda (
  ds_motivo VARCHAR2(200),
  cd_motivo NUMERIC
);

CREATE TABLE nota_fiscal (
  nr_da_nota NUMERIC,
  id NUMERIC,
  cd_serie VARCHAR2(60)
);

CREATE TABLE orcamento (
  cd_status NUMERIC,
  cd_transportadora NUMERIC,
  cd_orcamento NUMERIC,
  cd_sequencia NUMERIC,
  dt_orcamento DATE,
  cd_cliente NUMERIC,
  vl_total_liquido NUMERIC,
  vl_total_pecas NUMERIC,
  vl_total_desconto NUMERIC,
  dt_inicial DATE,
  dt_final DATE,
  cd_operador NUMERIC,
  nr_nota NUMERIC,
  id NUMERIC,
  cd_cli_fornecedor NUMERIC,
  cd_serie VARCHAR2(60),
  cd_cotacao NUMERIC,
  vl_frete NUMERIC,
  dt_encerramento DATE,
  cd_operador_realizacao NUMERIC,
  cd_estoque_destino NUMERIC,
  aoencerramento VARCHAR2(200),
  nr_transferencia NUMERIC,
  cd_fornecedor NUMERIC,
  observacao VARCHAR2(200),
  nr_saida NUMERIC,
  cd_categoria NUMERIC,
  ao_cancelado VARCHAR2(20),
  tp_cliente VARCHAR2(200),
  nreg_endereco_entrega NUMERIC,
  dt_cotacao DATE,
  nreg_endereco_icms NUMERIC
);

CREATE TABLE pecas_cotacao (
  vl_info_agenciamento NUMERIC,
  vl_unitario NUMERIC,
  quantidade NUMERIC,
  vl_desconto NUMERIC,
  vl_acrescimo NUMERIC,
  vl_agenciamento NUMERIC,
  peso_total NUMERIC,
  vl_icms_sub NUMERIC,
  nreg NUMERIC,
  vl_ipi NUMERIC,
  ao_icms_zf VARCHAR2(20),
  vl_icms NUMERIC,
  ao_pis_zf VARCHAR2(20),
  vl_pis NUMERIC,
  ao_cofins_zf VARCHAR2(20),
  vl_cofins NUMERIC,
  cd_produto VARCHAR2(60),
  cd_cotacao NUMERIC,
  item_rejeitado VARCHAR2(200)
);

CREATE TABLE pecas_orcamento (
  cd_prod_categ_cot_orc NUMERIC,
  cd_produto VARCHAR2(60),
  vl_unitario_acrescimo NUMERIC,
  nreg NUMERIC,
  cd_orcamento NUMERIC,
  vl_ipi NUMERIC,
  quantidade NUMERIC,
  vl_icms_sub NUMERIC,
  qtd_devolucao NUMERIC,
  vl_total NUMERIC,
  vl_desconto NUMERIC,
  vl_acrescimo NUMERIC,
  vl_icms_sub_pobr NUMERIC,
  cd_sequencia_orc NUMERIC,
  cd_servico NUMERIC,
  cd_producao NUMERIC
);

CREATE TABLE periodo_competencia (
  dt_inicial DATE,
  dt_final DATE
);

CREATE TABLE plano_contas_produto (
  cd_plano_contas_produto NUMERIC,
  ds_plano_contas VARCHAR2(200)
);

CREATE TABLE producao (
  cd_producao NUMERIC
);

CREATE TABLE produto (
  cd_produto VARCHAR2(60),
  cd_grupo NUMERIC,
  ativo VARCHAR2(20),
  no_produto VARCHAR2(200),
  ao_envia_mobile VARCHAR2(20),
  cd_plano_contas_produto NUMERIC,
  cd_produto_original VARCHAR2(60),
  qtd_dev NUMERIC,
  codigo_barra VARCHAR2(60),
  tipo_composicao VARCHAR2(200),
  qtd NUMERIC,
  cd_servico NUMERIC,
  vl_venda NUMERIC,
  qtd_minima NUMERIC,
  ao_multiplo_venda_minima VARCHAR2(20),
  vl_custo NUMERIC,
  quantidade NUMERIC,
  dinamico1 VARCHAR2(200),
  dinamico2 VARCHAR2(200),
  dinamico3 VARCHAR2(200),
  dinamico4 VARCHAR2(200),
  dinamico5 VARCHAR2(200),
  dinamico6 VARCHAR2(200),
  dinamico7 VARCHAR2(200),
  dinamico8 VARCHAR2(200),
  obriga_observacao_venda_mobile VARCHAR2(200),
  cd_produto_adicional VARCHAR2(60)
);

CREATE TABLE produto_campo_calculado (
  cd_produto_campo_calculado VARCHAR2(60),
  ao_considera_qtd_conf VARCHAR2(20),
  cd_producao NUMERIC
);

CREATE TABLE produto_escalonado (
  cd_produto VARCHAR2(60)
);

CREATE TABLE produto_estoque (
  qtd_estoque NUMERIC,
  cd_estoque NUMERIC,
  cd_produto VARCHAR2(60)
);

CREATE TABLE seguradora_indice (
  cd_indice NUMERIC,
  valor VARCHAR2(200),
  cd_seguradora NUMERIC
);

CREATE TABLE servico (
  cd_servico NUMERIC,
  cd_indice NUMERIC,
  ds_servico VARCHAR2(200)
);

CREATE TABLE servicos_cotacao (
  vl_total NUMERIC,
  vl_desconto NUMERIC,
  cd_cotacao NUMERIC,
  item_rejeitado VARCHAR2(200)
);

CREATE TABLE servicos_informado_cotacao_new (
  cd_modelo NUMERIC,
  cd_marca NUMERIC,
  cd_numero_serie VARCHAR2(60),
  nreg NUMERIC,
  cd_cliente NUMERIC
);

CREATE TABLE servicos_orcamento (
  cd_orcamento NUMERIC,
  cd_sequencia_orc NUMERIC,
  cd_servico NUMERIC,
  vl_total NUMERIC,
  vl_desconto NUMERIC,
  vl_acrescimo NUMERIC
);

CREATE TABLE status (
  cd_status NUMERIC,
  descricao VARCHAR2(200),
  dt_inicial DATE,
  dt_final DATE
);

CREATE TABLE telefonia (
  marca VARCHAR2(200),
  modelo VARCHAR2(200),
  nreg NUMERIC
);

CREATE TABLE tipo_de_cliente (
  limite_desconto_pecas NUMERIC,
  tp_cliente VARCHAR2(200)
);

CREATE TABLE transportadora (
  cd_transportadora NUMERIC,
  cd_historico_obs_venda_balcao NUMERIC,
  abreviado_mobile VARCHAR2(200),
  no_transportadora VARCHAR2(200),
  dt_inicial DATE,
  dt_final DATE,
  senha_mobile VARCHAR2(200),
  ao_permite_designar VARCHAR2(20),
  ativo VARCHAR2(20)
);

CREATE TABLE v_agendamento_mobile (
  tipo VARCHAR2(20)
);

CREATE TABLE vendas_balcao (
  cd_transportadora NUMERIC,
  nr_venda NUMERIC,
  data DATE,
  cd_cliente NUMERIC,
  vl_total_liquido NUMERIC,
  vl_total_pecas NUMERIC,
  vl_total_desconto NUMERIC,
  cd_historico_obs_venda_balcao NUMERIC,
  nr_nota NUMERIC,
  dt_encerramento DATE,
  vl_devolucao NUMERIC,
  ao_cancelado VARCHAR2(20),
  cd_status NUMERIC,
  cd_orcamento NUMERIC,
  cd_sequencia NUMERIC,
  dt_orcamento DATE,
  dt_inicial DATE,
  dt_final DATE,
  cd_operador NUMERIC,
  id NUMERIC,
  cd_cli_fornecedor NUMERIC,
  cd_serie VARCHAR2(60),
  cd_cotacao NUMERIC,
  vl_frete NUMERIC,
  cd_operador_realizacao NUMERIC,
  cd_estoque_destino NUMERIC,
  aoencerramento VARCHAR2(200),
  nr_transferencia NUMERIC,
  cd_fornecedor NUMERIC,
  observacao VARCHAR2(200),
  nr_saida NUMERIC,
  tp_cliente VARCHAR2(200),
  cd_categoria NUMERIC,
  nreg_endereco_entrega NUMERIC,
  dt_cotacao DATE,
  nreg_endereco_icms NUMERIC
);

-- ERP functions the statements call; stand-ins that return null unless a test needs more.
CREATE OR REPLACE FUNCTION f_concatena_prod_calc(p0 varchar2, p1 text, p2 numeric, p3 numeric) RETURNS text LANGUAGE sql STABLE AS $$ SELECT NULL::text $$;
CREATE OR REPLACE FUNCTION f_remove_caracteres_especiais2(p0 text) RETURNS text LANGUAGE sql STABLE AS $$ SELECT NULL::text $$;
CREATE OR REPLACE FUNCTION pck_fiscal.f_retorna_data_nf(p_codigo numeric, p_sequencia numeric, p_tipo text) RETURNS varchar2 LANGUAGE sql STABLE AS $$ SELECT NULL::varchar2 $$;
CREATE SCHEMA IF NOT EXISTS pck_mobile; CREATE OR REPLACE FUNCTION pck_mobile.f_retorna_fabricante(p0 numeric) RETURNS text LANGUAGE sql STABLE AS $$ SELECT NULL::text $$;
CREATE SCHEMA IF NOT EXISTS pck_utilitarios; CREATE OR REPLACE FUNCTION pck_utilitarios.f_meta_operador_categoria(p0 text, p1 date, p2 numeric) RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT NULL::numeric $$;
CREATE SCHEMA IF NOT EXISTS pck_utilitarios; CREATE OR REPLACE FUNCTION pck_utilitarios.f_meta_operador_total(p0 integer, p1 date) RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT NULL::numeric $$;
CREATE OR REPLACE FUNCTION pck_utilitarios.f_round_abnt(p_valor numeric, p_casas numeric, p_abnt text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT pck_utilitarios.f_round_abnt(p_valor, p_casas::integer) $$;
CREATE SCHEMA IF NOT EXISTS pck_venda; CREATE OR REPLACE FUNCTION pck_venda.f_produto_endereco_empresa(p0 varchar2, p1 numeric) RETURNS text LANGUAGE sql STABLE AS $$ SELECT NULL::text $$;
