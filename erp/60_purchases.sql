-- Stand-in ERP, purchases and photos: purchase requests with their lines and stock places, the
-- function that gives a product's last purchased quantity, and what the photo upload looks up and
-- writes (the records a supplier photo belongs to, the supplier and client attachment tables, the
-- operator's photo, the client document the data-protection photos are filed under).
-- Tables and columns the server's statements read and write (types follow the column prefixes:
-- CD_/NR_/NREG/VL_/QTD_ numbers, DT_ dates, AO_ flags, product codes text). Suppliers (FORNECEDOR),
-- operators (OPERADOR), product pictures (IMAGEM_PRODUTO) and receipts (ENTRADA_ESTOQUE) come from
-- other domain files; OPERADOR is extended here. Later domains extend these tables with ALTER TABLE.
--
-- Parameters the photo upload reads (rows of PARAMETRO, set by the demo and the tests):
--   CAMINHO_DADOS_CLIENTE    folder of the registration data, joined directly (keep its trailing
--                            backslash): supplier photos go to <folder>Fornecedor\<supplier>, client
--                            documents to <folder><client>\<document>
--   CAMINHO_FOTO_OPERADOR    folder of the operators' photos
--   CAMINHO_IMAGEM_PRODUTO   folder of the product pictures
--   CODIGO_DOCUMENTO_LGPD    NREG of the DOCUMENTO_CADASTRO_CLIENTE the client's consent is filed as

-- Purchase requests: the header, its lines, one row per stock place the lines name.
CREATE TABLE solicitacao_compra (
  nr_solicitacao   NUMERIC NOT NULL PRIMARY KEY,
  data_solicitacao DATE NOT NULL,
  nr_processo      NUMERIC,
  situacao         VARCHAR2(1) DEFAULT 'A',
  cd_operador      NUMERIC,
  observacao       VARCHAR2(4000),
  ao_mobile        VARCHAR2(1) DEFAULT 'N'
);

CREATE TABLE itens_solicitacao_compra (
  nreg              NUMERIC NOT NULL PRIMARY KEY,
  nr_solicitacao    NUMERIC NOT NULL REFERENCES solicitacao_compra (nr_solicitacao),
  cd_produto        VARCHAR2(60) NOT NULL,
  qtd_solicitada    NUMERIC NOT NULL,
  nr_processo       NUMERIC,
  ao_alterado       VARCHAR2(1) DEFAULT 'N',
  cd_estoque        NUMERIC,
  qtd_ultima_compra NUMERIC
);
CREATE INDEX itens_solicitacao_compra_solicitacao_ix ON itens_solicitacao_compra (nr_solicitacao);

CREATE TABLE solicitacao_compra_estoque (
  nr_solicitacao NUMERIC NOT NULL REFERENCES solicitacao_compra (nr_solicitacao),
  cd_estoque     NUMERIC,
  UNIQUE (nr_solicitacao, cd_estoque)
);

CREATE SEQUENCE seq_solicitacao_compras;
CREATE SEQUENCE seq_itens_sol_compra;

-- The quantity of the product's last purchase: what the newest receipt holding the product (not
-- cancelled; the latest entry date, then the highest number) brought of it (QTD_ENTRADA, summed over
-- its lines of the product); null when the product was never bought. The receipts (ENTRADA_ESTOQUE,
-- ITENS_ENTRADA_ESTOQUE) are the warehouse's tables.
CREATE OR REPLACE FUNCTION pck_estoque.f_retorna_qtd_ultima_compra(p_cd_produto varchar2) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_entrada numeric;
BEGIN
  SELECT e.nr_entrada INTO v_entrada
    FROM entrada_estoque e
   WHERE COALESCE(e.ao_cancelado, 'N') <> 'S'
     AND EXISTS (SELECT 1 FROM itens_entrada_estoque i WHERE i.nr_entrada = e.nr_entrada AND i.cd_produto = p_cd_produto)
   ORDER BY e.dt_entrada DESC NULLS LAST, e.nr_entrada DESC
   LIMIT 1;
  IF v_entrada IS NULL THEN
    RETURN NULL;
  END IF;
  RETURN (SELECT SUM(i.qtd_entrada) FROM itens_entrada_estoque i
           WHERE i.nr_entrada = v_entrada AND i.cd_produto = p_cd_produto);
END;
$$;

-- The records a supplier photo may belong to, each giving its supplier.
CREATE TABLE contas_pagar (
  nr_conta       NUMERIC NOT NULL PRIMARY KEY,
  cd_fornecedor  NUMERIC,
  dt_vencimento  DATE,
  vl_conta       NUMERIC,
  nr_documento   VARCHAR2(60)
);

CREATE TABLE servico_terceiro (
  cd_servico_ter NUMERIC NOT NULL PRIMARY KEY,
  ds_servico_ter VARCHAR2(200)
);

CREATE TABLE fornecedor_serv_terceiro (
  cd_servico_ter NUMERIC NOT NULL REFERENCES servico_terceiro (cd_servico_ter),
  cd_fornecedor  NUMERIC NOT NULL,
  PRIMARY KEY (cd_servico_ter, cd_fornecedor)
);

CREATE TABLE coleta (
  cd_coleta  NUMERIC NOT NULL PRIMARY KEY,
  dt_coleta  DATE,
  cd_cliente NUMERIC
);

CREATE TABLE fornecedor_coleta (
  cd_coleta     NUMERIC NOT NULL REFERENCES coleta (cd_coleta),
  cd_fornecedor NUMERIC
);

-- Supplier attachments: TIPO says what the photo belongs to (E receipt, P account, F supplier,
-- C collection, ST outsourced service), CHAVE that record's key, CAMINHO the file's full path.
CREATE TABLE dados_cadastrais_fornecedor (
  cd_dados_cadastrais_fornecedor NUMERIC NOT NULL PRIMARY KEY,
  cd_fornecedor                  NUMERIC NOT NULL,
  tipo                           VARCHAR2(2),
  chave                          VARCHAR2(100),
  caminho                        VARCHAR2(1000),
  tipo_cadastro                  VARCHAR2(1),
  dt_cadastro                    DATE,
  cd_operador                    NUMERIC,
  nome_anexo                     VARCHAR2(300)
);
CREATE INDEX dados_cadastrais_fornecedor_fornecedor_ix ON dados_cadastrais_fornecedor (cd_fornecedor);

-- The documents a client's registration may hold; the data-protection consent is one of them.
CREATE TABLE documento_cadastro_cliente (
  nreg         NUMERIC NOT NULL PRIMARY KEY,
  ds_documento VARCHAR2(200)
);

-- Client registration files: CAMINHO is the file's full path. A client code is required and each
-- NREG is taken once.
CREATE TABLE dados_cadastrais_cliente (
  nreg       NUMERIC NOT NULL PRIMARY KEY,
  cd_cliente NUMERIC NOT NULL,
  caminho    VARCHAR2(1000)
);
CREATE INDEX dados_cadastrais_cliente_cliente_ix ON dados_cadastrais_cliente (cd_cliente);

CREATE SEQUENCE seq_dados_cad_fornecedor;
CREATE SEQUENCE seq_dados_cadastrais_cliente;

-- The operator's photo: its file name in CAMINHO_FOTO_OPERADOR.
ALTER TABLE operador ADD COLUMN foto VARCHAR2(300);
