-- Stand-in ERP, restaurant: tables, bills, complements, the menu's week days, launches with their
-- items and complements, the link of a bill to a client, and the closing requests the cashier reads.
-- Types follow the column prefixes (CD_/NR_/NREG/VL_/QTD_ numbers, DT_ dates, AO_ flags, product
-- codes text). The menu's groups and products are the sales tables (GRUPO.AO_MOBILE_RESTAURANTE and
-- CAMINHO_IMAGEM, OPERADOR_ESTOQUE.AO_PRINCIPAL); the waiters' devices read them through the
-- restaurant lists. Later domains extend these tables with ALTER TABLE.

-- Tables (places) of the restaurant; a closing request of the per-table mode blocks one.
CREATE TABLE local_rest (
  cd_local_rest NUMERIC,
  nr_local_rest NUMERIC,
  descricao VARCHAR2(200),
  ativo VARCHAR2(20),
  ao_bloqueada VARCHAR2(1) DEFAULT 'N'
);

-- Bills: open while DT_ENCERRAMENTO is null; CD_CONTROLE_CLIENTE_REST links one to a client; a
-- closing request of the per-bill modes blocks it.
CREATE TABLE comanda (
  cd_comanda NUMERIC,
  nr_comanda NUMERIC,
  dt_encerramento DATE,
  ao_bloqueada VARCHAR2(1) DEFAULT 'N',
  cd_controle_cliente_rest NUMERIC
);

-- Closing requests: one code per request ("@$" + sequence), with the bills or tables it closes.
CREATE TABLE comesa_codigo_barra (
  codigo VARCHAR2(200),
  dt_geracao DATE,
  ao_mobile VARCHAR2(20),
  ao_cobra_couvert VARCHAR2(20),
  ao_cobra_tx VARCHAR2(20),
  qtd_pessoa NUMERIC
);

CREATE TABLE comesa_codigo_barra_item (
  codigo VARCHAR2(200),
  comesa VARCHAR2(200)
);

-- The client a bill is linked to.
CREATE TABLE controle_cliente_rest (
  cd_controle_cliente_rest NUMERIC,
  cd_cliente NUMERIC,
  no_cliente VARCHAR2(200),
  dinamico1 VARCHAR2(200),
  dinamico2 VARCHAR2(200)
);

-- Launches: one per table or bill and call, with their items and the items' complements. The
-- launch time is set by the ERP when the item is written.
CREATE TABLE lancamento_rest (
  cd_lancamento_rest NUMERIC,
  cd_cliente NUMERIC,
  cd_comanda NUMERIC,
  cd_local_rest NUMERIC,
  cd_controle_cliente_rest NUMERIC
);

CREATE TABLE itens_lancamento_rest (
  cd_itens_lancamento_rest NUMERIC,
  cd_lancamento_rest NUMERIC,
  cd_produto VARCHAR2(60),
  quantidade NUMERIC,
  cd_local_rest NUMERIC,
  cd_operador NUMERIC,
  observacao VARCHAR2(200),
  ao_cortesia VARCHAR2(20),
  dt_lancamento DATE DEFAULT sysdate()
);

CREATE TABLE itens_lancamento_rest_comp (
  cd_itens_lancamento_rest NUMERIC,
  cd_produto_complemento VARCHAR2(60)
);

-- What can be added to a product (a side dish, a sauce), with its price.
CREATE TABLE produto_complemento (
  cd_produto_complemento VARCHAR2(60),
  cd_produto VARCHAR2(60),
  descricao VARCHAR2(200),
  valor NUMERIC
);

-- The week days on which a product is on the menu.
CREATE TABLE produto_dia_semana (
  cd_produto VARCHAR2(60),
  dia_semana VARCHAR2(200)
);

CREATE SEQUENCE seq_lancamento_rest;
CREATE SEQUENCE seq_itens_lancamento_rest;
CREATE SEQUENCE seq_controle_cliente_rest;
CREATE SEQUENCE seq_comesa_codigo_barra;

-- Keys the statements look rows up by.
CREATE INDEX local_rest_key_ix ON local_rest (cd_local_rest);
CREATE INDEX local_rest_nr_ix ON local_rest (nr_local_rest);
CREATE INDEX comanda_key_ix ON comanda (cd_comanda);
CREATE INDEX comanda_nr_ix ON comanda (nr_comanda);
CREATE INDEX itens_lancamento_rest_lancamento_ix ON itens_lancamento_rest (cd_lancamento_rest);
CREATE INDEX lancamento_rest_comanda_ix ON lancamento_rest (cd_comanda);
