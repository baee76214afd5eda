-- Stand-in ERP, logistics: carriers, vehicles, deliveries with items, volumes, photos, absences and odometer readings.
-- Tables and columns the server's statements read and write (types follow the column prefixes:
-- CD_/NR_/NREG/VL_/QTD_ numbers, DT_ dates, AO_ flags, product codes text). Views of the ERP that
-- the statements only read are tables here. Later domains extend these tables with ALTER TABLE.

CREATE TABLE controle_km_veiculo (
  cd_controle_km_veiculo NUMERIC,
  cd_transportadora NUMERIC,
  nreg_veiculo NUMERIC,
  data DATE,
  km VARCHAR2(200)
);

CREATE TABLE cotacao_new (
  cd_cli_fornecedor NUMERIC,
  cd_cotacao NUMERIC,
  cd_estoque_destino NUMERIC,
  nr_transferencia NUMERIC,
  cd_fornecedor NUMERIC,
  observacao VARCHAR2(200),
  nr_saida NUMERIC,
  nreg_endereco_entrega NUMERIC,
  nreg_endereco_icms NUMERIC
);

CREATE TABLE endereco (
  cd_cliente NUMERIC,
  nreg NUMERIC,
  tp_endereco VARCHAR2(200)
);

CREATE TABLE fornecedor (
  cd_fornecedor NUMERIC,
  ds_fornecedor VARCHAR2(200),
  telefone VARCHAR2(200),
  celular VARCHAR2(200),
  endereco VARCHAR2(200),
  bairro VARCHAR2(200),
  cep VARCHAR2(200),
  cidade VARCHAR2(200),
  estado VARCHAR2(200)
);

CREATE TABLE logistica_ausencia (
  cd_logistica_ausencia NUMERIC,
  cd_logistica NUMERIC,
  cd_transportadora NUMERIC,
  dt_tentativa DATE,
  observacao VARCHAR2(200),
  latitude VARCHAR2(200),
  longitude VARCHAR2(200)
);

CREATE TABLE logistica_foto (
  cd_logistica_foto NUMERIC,
  cd_logistica NUMERIC,
  cd_transportadora NUMERIC,
  dt_foto DATE,
  arquivo_foto VARCHAR2(200),
  latitude VARCHAR2(200),
  longitude VARCHAR2(200),
  tipo_foto VARCHAR2(200)
);

CREATE TABLE motorista (
  cd_transportadora NUMERIC,
  nreg_veiculo NUMERIC
);

CREATE TABLE saida_estoque (
  observacao VARCHAR2(200),
  nr_saida NUMERIC,
  nreg_endereco_entrega NUMERIC,
  nreg_endereco_icms NUMERIC
);

CREATE TABLE transferencia_estoque (
  cd_estoque_destino NUMERIC,
  nr_transferencia NUMERIC,
  cd_fornecedor NUMERIC,
  observacao VARCHAR2(200),
  nr_saida NUMERIC,
  nreg_endereco_entrega NUMERIC,
  nreg_endereco_icms NUMERIC
);

CREATE TABLE v_detalhes_vb_logistica (
  codigo VARCHAR2(200),
  produto VARCHAR2(60),
  nreg NUMERIC,
  no_produto VARCHAR2(200),
  quantidade NUMERIC,
  qtd NUMERIC,
  cd_produto VARCHAR2(60)
);

CREATE TABLE veiculo (
  nreg NUMERIC,
  placa VARCHAR2(60),
  cd_marca NUMERIC,
  cd_modelo NUMERIC
);


-- Keys the delivery uploads draw with ProximoCodigo.
CREATE SEQUENCE seq_logistica_foto;
CREATE SEQUENCE seq_logistica_ausencia;
CREATE SEQUENCE seq_controle_km_veiculo;
