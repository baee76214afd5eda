-- Stand-in ERP, restaurant: tables, bills, complements, menu and launches.
-- Tables and columns the server's statements read and write (types follow the column prefixes:
-- CD_/NR_/NREG/VL_/QTD_ numbers, DT_ dates, AO_ flags, product codes text). Views of the ERP that
-- the statements only read are tables here. Later domains extend these tables with ALTER TABLE.

CREATE TABLE comanda (
  dt_encerramento DATE,
  nr_comanda NUMERIC,
  cd_comanda NUMERIC
);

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

CREATE TABLE controle_cliente_rest (
  cd_controle_cliente_rest NUMERIC,
  cd_cliente NUMERIC,
  no_cliente VARCHAR2(200),
  dinamico1 VARCHAR2(200),
  dinamico2 VARCHAR2(200)
);

CREATE TABLE itens_lancamento_rest (
  cd_itens_lancamento_rest NUMERIC,
  cd_lancamento_rest NUMERIC,
  cd_produto VARCHAR2(60),
  quantidade NUMERIC,
  cd_local_rest NUMERIC,
  cd_operador NUMERIC,
  observacao VARCHAR2(200),
  ao_cortesia VARCHAR2(20)
);

CREATE TABLE lancamento_rest (
  cd_lancamento_rest NUMERIC,
  cd_cliente NUMERIC,
  cd_comanda NUMERIC,
  cd_local_rest NUMERIC,
  cd_controle_cliente_rest NUMERIC
);

CREATE TABLE local_rest (
  ativo VARCHAR2(20),
  descricao VARCHAR2(200),
  cd_local_rest NUMERIC
);

CREATE TABLE produto_complemento (
  cd_produto VARCHAR2(60),
  descricao VARCHAR2(200),
  cd_produto_complemento VARCHAR2(60)
);

CREATE TABLE produto_dia_semana (
  cd_produto VARCHAR2(60),
  dia_semana VARCHAR2(200)
);

