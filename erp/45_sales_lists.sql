-- Stand-in ERP, sales reference lists: addresses and contacts of clients, payment forms and types,
-- price tables, quantity tiers with the ERP's sale-price function, client and standard contracts.
-- Loaded after 40_logistics.sql, which creates ENDERECO with the columns the deliveries read; the
-- client lists read the address itself too. Columns the lists read from tables of 30_sales.sql are
-- added here.

-- Addresses: street and number, district, city, post code, state, a landmark, of a type.
ALTER TABLE endereco
  ADD COLUMN IF NOT EXISTS ds_endereco VARCHAR2(200),
  ADD COLUMN IF NOT EXISTS nr_endereco VARCHAR2(20),
  ADD COLUMN IF NOT EXISTS bairro      VARCHAR2(100),
  ADD COLUMN IF NOT EXISTS cep         VARCHAR2(10),
  ADD COLUMN IF NOT EXISTS cidade      VARCHAR2(100),
  ADD COLUMN IF NOT EXISTS estado      VARCHAR2(2),
  ADD COLUMN IF NOT EXISTS ponto_ref   VARCHAR2(200);

CREATE TABLE IF NOT EXISTS tipo_de_endereco (
  tp_endereco VARCHAR2(200) NOT NULL PRIMARY KEY,
  ds_endereco VARCHAR2(100)
);

CREATE TABLE IF NOT EXISTS contato (
  nreg       NUMERIC NOT NULL PRIMARY KEY,
  cd_cliente NUMERIC,
  no_contato VARCHAR2(100),
  telefone   VARCHAR2(20),
  ramal      VARCHAR2(10),
  email      VARCHAR2(200)
);

-- A client may follow a standard contract.
ALTER TABLE cliente ADD COLUMN nreg_contrato_padrao NUMERIC;
-- The product's sale margin over cost, in percent.
ALTER TABLE produto ADD COLUMN pc_margem NUMERIC;
ALTER TABLE servico ADD COLUMN ativo VARCHAR2(1) DEFAULT 'S';

-- Quantity tiers of a product: from QUANTIDADE on, a discount of VL_PERCENTUAL percent, taken off the
-- margin (TIPO_DESCONTO 'M') or off the sale price (any other); ID: the company whose price applies.
ALTER TABLE produto_escalonado
  ADD COLUMN nreg          NUMERIC,
  ADD COLUMN quantidade    NUMERIC,
  ADD COLUMN tipo_desconto VARCHAR2(1),
  ADD COLUMN vl_percentual NUMERIC,
  ADD COLUMN id            NUMERIC;

-- Payment forms (DT_VENCIMENTO: last day of use), payment types (ID: the company they belong to, null
-- for every company), the form-type pairs offered to every client, the forms recorded per client
-- with the operation they serve, and the type a client uses for a form.
CREATE TABLE formas_de_pagamento (
  cd_forma_pagto NUMERIC NOT NULL PRIMARY KEY,
  descricao      VARCHAR2(100),
  dt_vencimento  DATE
);

CREATE TABLE tipo_de_pagamento (
  cd_tipo_pagto NUMERIC NOT NULL PRIMARY KEY,
  ds_tipo_pagto VARCHAR2(100),
  id            NUMERIC
);

CREATE TABLE formas_de_pagamento_tipo (
  cd_forma_pagto NUMERIC NOT NULL,
  cd_tipo_pagto  NUMERIC NOT NULL,
  PRIMARY KEY (cd_forma_pagto, cd_tipo_pagto)
);

CREATE TABLE cliente_forma_pagto_recusado (
  cd_cliente              NUMERIC NOT NULL,
  cd_forma_pagto          NUMERIC NOT NULL,
  ao_operacao_forma_pagto VARCHAR2(1),
  PRIMARY KEY (cd_cliente, cd_forma_pagto)
);

CREATE TABLE tipo_pagto_cliente (
  cd_cliente     NUMERIC NOT NULL,
  cd_forma_pagto NUMERIC NOT NULL,
  cd_tipo_pagto  NUMERIC NOT NULL,
  PRIMARY KEY (cd_cliente, cd_forma_pagto, cd_tipo_pagto)
);

-- Price tables: a header valid from VIGENCIA_INI to VIGENCIA_FIM (open-ended when null) for one
-- operator category, reserved to supervisors (SUPERVISAO 'S') or up to an approval level, and its
-- items per product group with the margin (LUCRO_PRODUTO) applied over cost or over the sale price.
CREATE TABLE tabela_vendas (
  cd_tabela_vendas NUMERIC NOT NULL PRIMARY KEY,
  descricao        VARCHAR2(100),
  vigencia_ini     DATE,
  vigencia_fim     DATE,
  ao_nfiscal       VARCHAR2(2),
  supervisao       VARCHAR2(1),
  nivel_aprovacao  NUMERIC,
  cor              VARCHAR2(20),
  cd_categoria     NUMERIC
);

CREATE TABLE itens_tabela_vendas (
  nreg             NUMERIC NOT NULL PRIMARY KEY,
  cd_tabela_vendas NUMERIC NOT NULL,
  cd_tabela_item   NUMERIC,
  cd_grupo         NUMERIC,
  ao_vl_custo      VARCHAR2(1),
  lucro_produto    NUMERIC
);

CREATE VIEW v_tabela_precos AS
  SELECT i.cd_tabela_item, i.ao_vl_custo, i.lucro_produto, i.nreg AS nreg_itens, t.cd_tabela_vendas, i.cd_grupo,
         t.cd_categoria, t.supervisao, t.nivel_aprovacao, t.cor, t.vigencia_ini, t.vigencia_fim, t.ao_nfiscal
    FROM tabela_vendas t
    JOIN itens_tabela_vendas i ON i.cd_tabela_vendas = t.cd_tabela_vendas;

-- Contracts: a client's own, and standard ones that clients follow (CLIENTE.NREG_CONTRATO_PADRAO);
-- valid from DATA_INI to DATA_FIM (open-ended when null). Items by TIPO_ITEM: 'P' product (CD_ITEM
-- the product code as a number), 'S' service, 'L' product account plan, 'G' product group.
CREATE TABLE contrato_cliente (
  nreg                     NUMERIC NOT NULL PRIMARY KEY,
  cd_cliente               NUMERIC,
  data_ini                 DATE,
  data_fim                 DATE,
  ao_permite_alteracao_ped VARCHAR2(1)
);

CREATE TABLE itens_contrato_cliente (
  nreg        NUMERIC NOT NULL PRIMARY KEY,
  cd_contrato NUMERIC NOT NULL,
  tipo_item   VARCHAR2(1),
  cd_item     NUMERIC,
  forma_vl    VARCHAR2(1),
  valor       NUMERIC
);

CREATE TABLE contrato_padrao (
  nreg                     NUMERIC NOT NULL PRIMARY KEY,
  descricao                VARCHAR2(100),
  data_ini                 DATE,
  data_fim                 DATE,
  ao_permite_alteracao_ped VARCHAR2(1)
);

CREATE TABLE itens_contrato_padrao (LIKE itens_contrato_cliente INCLUDING ALL);

-- The sale price of a product: its cost plus V_MARGEM percent, less V_VL_DESC_SOBRE_VL_VENDA percent
-- of that price, rounded to cents by the ABNT rule. Null when the product has no cost or does not
-- exist. V_CD_TABELA and V_ID (the company) are accepted as the ERP's function takes them; the
-- stand-in keeps one cost per product.
CREATE OR REPLACE FUNCTION pck_venda.f_calcula_venda_produto(
  v_cd_produto varchar2,
  v_margem numeric,
  v_cd_tabela numeric DEFAULT NULL,
  v_id numeric DEFAULT NULL,
  v_vl_desc_sobre_vl_venda numeric DEFAULT NULL) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT pck_utilitarios.f_round_abnt(
           p.vl_custo * (1 + COALESCE(v_margem, 0) / 100) * (1 - COALESCE(v_vl_desc_sobre_vl_venda, 0) / 100), 2)
    FROM produto p
   WHERE p.cd_produto = v_cd_produto
$$;
