-- Stand-in ERP, logistics: carriers, their drivers' vehicles, deliveries with items, volumes, photos,
-- absences and odometer readings, the withdrawal records a partial delivery copies (with the trigger
-- that gives a new withdrawal its delivery), the source documents' lines as the delivery views read
-- them, and the sequences the uploads draw their keys from.
-- Tables and columns the server's statements read and write (types follow the column prefixes:
-- CD_/NR_/NREG/VL_/QTD_ numbers, DT_ dates, AO_ flags, product codes text). Carriers (TRANSPORTADORA),
-- deliveries (LOGISTICA, ITENS_LOGISTICA), brands and models come from 30_sales.sql and are extended
-- here. Later domains extend these tables with ALTER TABLE.
--
-- Parameters the logistics methods read (rows of PARAMETRO, set by the demo and the tests):
--   CAMINHO_IMAGEM                 the ERP's image folder; photos go under <folder>\Logistica\
--   AO_UTILIZA_CONTROLE_ROMANEIO   'S': a finished delivery is also marked VALIDADO = 'S'
--   UTILIZA_VOLUME_LOGISTICA       'S': item quantities travel in the volumes (the item shows 0)
--   COD_TIPO_ENDERECO_ENTREGA      the address type a transfer's or stock issue's delivery goes to

CREATE TABLE controle_km_veiculo (
  cd_controle_km_veiculo NUMERIC,
  cd_transportadora NUMERIC,
  nreg_veiculo NUMERIC,
  data DATE,
  caminho_imagem VARCHAR2(400),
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
  cd_logistica_ausencia NUMERIC,
  dt_foto DATE,
  arquivo_foto VARCHAR2(200),
  latitude VARCHAR2(200),
  longitude VARCHAR2(200),
  tipo_foto VARCHAR2(200)
);

-- A carrier's drivers, each with the vehicle he drives.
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

-- The lines of stock transfers and stock issues (counter sales and budgets have theirs in 30_sales.sql).
CREATE TABLE itens_transferencia_estoque (
  nreg NUMERIC,
  nr_transferencia NUMERIC,
  cd_produto VARCHAR2(60),
  quantidade NUMERIC
);

CREATE TABLE itens_saida_estoque (
  nreg NUMERIC,
  nr_saida NUMERIC,
  cd_produto VARCHAR2(60),
  quantidade NUMERIC
);

CREATE TABLE veiculo (
  nreg NUMERIC,
  placa VARCHAR2(60),
  cd_marca NUMERIC,
  cd_modelo NUMERIC
);

-- Volumes of a delivery (a barcode each) and the item quantities packed in them.
CREATE TABLE volume_logistica (
  cd_volume_logistica NUMERIC,
  cd_logistica NUMERIC,
  nr_volume NUMERIC,
  codigo_barra VARCHAR2(60)
);

CREATE TABLE volume_itens_logistica (
  cd_volume_itens_logistica NUMERIC,
  cd_volume_logistica NUMERIC,
  cd_item_logistica VARCHAR2(60),
  quantidade NUMERIC
);

-- Withdrawal records: who takes the goods of a document (CHAVE, SEQUENCIA, of kind TIPO).
CREATE TABLE retirada_pedido (
  nreg NUMERIC,
  cd_cliente NUMERIC,
  cd_cliente_autorizado NUMERIC,
  chave NUMERIC,
  sequencia NUMERIC,
  tipo VARCHAR2(20),
  no_cliente VARCHAR2(200),
  cpf VARCHAR2(20),
  rg VARCHAR2(20),
  data_cadastro DATE,
  cd_documento VARCHAR2(60),
  solicitacao_coleta VARCHAR2(20),
  pessoa VARCHAR2(20),
  cd_operador NUMERIC,
  cd_transportadora NUMERIC
);

-- The delivery's signature image file and the designation's columns.
ALTER TABLE logistica ADD COLUMN imagem_assinatura VARCHAR2(200);

-- Keys the uploads draw with ProximoCodigo, and the keys the inserts leave to the database.
CREATE SEQUENCE seq_logistica_foto;
CREATE SEQUENCE seq_logistica_ausencia;
CREATE SEQUENCE seq_controle_km_veiculo;
CREATE SEQUENCE seq_retirada_pedido START 1000;
CREATE SEQUENCE seq_logistica START 100000;
CREATE SEQUENCE seq_item_logistica START 100000;
ALTER TABLE logistica ALTER COLUMN cd_logistica SET DEFAULT nextval('seq_logistica');
ALTER TABLE itens_logistica ALTER COLUMN cd_item_logistica SET DEFAULT nextval('seq_item_logistica')::text;

-- The ERP gives every new withdrawal of a document a pending delivery of the remaining kind ('C'),
-- for the same client and carrier, with no items yet: a partial delivery puts what is still owed on
-- it. A withdrawal without a document (no CHAVE) gets none.
CREATE OR REPLACE FUNCTION retirada_pedido_cria_logistica() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.chave IS NOT NULL THEN
    INSERT INTO logistica (tipo_venda, nr_venda, cd_seq, cd_cliente, cd_transportadora, status, tipo, cd_retirada)
    VALUES (NEW.tipo, NEW.chave, NEW.sequencia, NEW.cd_cliente, NEW.cd_transportadora, 'P', 'C', NEW.nreg);
  END IF;
  RETURN NEW;
END;
$$;
CREATE TRIGGER retirada_pedido_logistica AFTER INSERT ON retirada_pedido
  FOR EACH ROW EXECUTE FUNCTION retirada_pedido_cria_logistica();

-- The lines of each kind of source document as the delivery's item statement reads them: the
-- document (CODIGO), the line (NREG), the product (PRODUTO and CD_PRODUTO) and its quantity.
CREATE VIEW v_detalhes_vb_logistica AS
  SELECT i.nr_venda codigo, i.cd_produto produto, i.nreg, p.no_produto, i.quantidade, i.cd_produto
    FROM itens_venda_balcao i LEFT JOIN produto p ON p.cd_produto = i.cd_produto;

CREATE VIEW v_detalhes_orc_logistica AS
  SELECT i.cd_orcamento codigo, i.cd_produto produto, i.nreg, p.no_produto, i.quantidade, i.cd_produto
    FROM pecas_orcamento i LEFT JOIN produto p ON p.cd_produto = i.cd_produto;

CREATE VIEW v_detalhes_transf_logistica AS
  SELECT i.nr_transferencia codigo, i.cd_produto produto, i.nreg, p.no_produto, i.quantidade, i.cd_produto
    FROM itens_transferencia_estoque i LEFT JOIN produto p ON p.cd_produto = i.cd_produto;

CREATE VIEW v_detalhes_saida_estoque AS
  SELECT i.nr_saida codigo, i.cd_produto produto, i.nreg, p.no_produto, i.quantidade, i.cd_produto
    FROM itens_saida_estoque i LEFT JOIN produto p ON p.cd_produto = i.cd_produto;

-- Keys the delivery statements look up per delivery, per volume and per document line.
CREATE INDEX logistica_key_ix ON logistica (cd_logistica);
CREATE INDEX logistica_transportadora_ix ON logistica (cd_transportadora, status);
CREATE INDEX logistica_retirada_ix ON logistica (cd_retirada);
CREATE INDEX itens_logistica_logistica_ix ON itens_logistica (cd_logistica, nreg_itens);
CREATE INDEX volume_logistica_logistica_ix ON volume_logistica (cd_logistica);
CREATE INDEX volume_logistica_barra_ix ON volume_logistica (codigo_barra);
CREATE INDEX volume_itens_logistica_volume_ix ON volume_itens_logistica (cd_volume_logistica);
CREATE INDEX itens_venda_balcao_venda_ix ON itens_venda_balcao (nr_venda);
CREATE INDEX pecas_orcamento_orcamento_ix ON pecas_orcamento (cd_orcamento);
CREATE INDEX retirada_pedido_key_ix ON retirada_pedido (nreg);
