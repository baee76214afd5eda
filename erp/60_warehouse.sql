-- Stand-in ERP, goods receipt and inventory.
-- Tables and columns the server's statements read and write (types follow the column prefixes:
-- CD_/NR_/NREG/VL_/QTD_ numbers, DT_ dates, AO_ flags, product codes text). Views of the ERP that
-- the statements only read are tables here. Later domains extend these tables with ALTER TABLE.

CREATE TABLE embalagem_produto (
  cd_produto VARCHAR2(60),
  codigo_barra VARCHAR2(60),
  quantidade NUMERIC,
  descricao VARCHAR2(200)
);

CREATE TABLE entrada_estoque (
  nr_entrada NUMERIC,
  aoencerramento VARCHAR2(200),
  ao_cancelado VARCHAR2(20),
  dt_entrada DATE,
  cd_fornecedor NUMERIC,
  nr_documento NUMERIC
);

CREATE TABLE itens_entrada_estoque (
  nr_entrada NUMERIC,
  qtd_espelho NUMERIC,
  cd_produto VARCHAR2(60)
);

CREATE TABLE unidades (
  cd_unidade NUMERIC,
  ds_unidade VARCHAR2(200)
);

