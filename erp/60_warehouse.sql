-- Stand-in ERP, warehouse: goods receipt with lots, the shipping check of service controls by serial
-- number, and stock inventories.
-- Tables and columns the server's statements read and write (types follow the column prefixes:
-- CD_/NR_/NREG/VL_/QTD_ numbers, DT_ dates, AO_ flags, product codes text). Views of the ERP that
-- the statements only read are tables here. Later domains extend these tables with ALTER TABLE.

-- Goods receipt ------------------------------------------------------------------------------------

-- Package bar codes of a product, with the quantity a package holds.
CREATE TABLE embalagem_produto (
  cd_produto VARCHAR2(60),
  codigo_barra VARCHAR2(60),
  quantidade NUMERIC,
  descricao VARCHAR2(200)
);

-- Receipts: open while AOENCERRAMENTO and AO_CANCELADO are both 'N'; CD_ESTOQUE is the stock place
-- the goods enter.
CREATE TABLE entrada_estoque (
  nr_entrada NUMERIC,
  aoencerramento VARCHAR2(200),
  ao_cancelado VARCHAR2(20),
  dt_entrada DATE,
  cd_fornecedor NUMERIC,
  nr_documento NUMERIC,
  cd_estoque NUMERIC
);

-- Receipt items; QTD_ESPELHO is the checked quantity, -1 while unchecked.
CREATE SEQUENCE seq_itens_entrada_estoque;
CREATE TABLE itens_entrada_estoque (
  nreg NUMERIC DEFAULT nextval('seq_itens_entrada_estoque'),
  nr_entrada NUMERIC,
  qtd_espelho NUMERIC DEFAULT -1,
  cd_produto VARCHAR2(60),
  unidade_entrada NUMERIC,
  qtd_entrada NUMERIC
);

CREATE TABLE unidades (
  cd_unidade NUMERIC,
  ds_unidade VARCHAR2(200)
);

-- Lot flags, the serial-number flag, the inventory block and the additional code of a product.
ALTER TABLE produto
  ADD COLUMN IF NOT EXISTS ao_utiliza_lote VARCHAR2(1),
  ADD COLUMN IF NOT EXISTS ao_controla_lote_automatico VARCHAR2(1),
  ADD COLUMN IF NOT EXISTS ao_obriga_data_validade VARCHAR2(1),
  ADD COLUMN IF NOT EXISTS ao_controla_numero_de_serie VARCHAR2(1),
  ADD COLUMN IF NOT EXISTS bloqueado VARCHAR2(40),
  ADD COLUMN IF NOT EXISTS unidade_estoque NUMERIC,
  ADD COLUMN IF NOT EXISTS cd_fabricante NUMERIC;

-- Lot movements: entries ('E') written by the receipt check, keyed by the receipt (CHAVE); ID is the
-- company of the stock place.
CREATE TABLE lote_produto (
  chave VARCHAR2(60),
  nr_lote VARCHAR2(60),
  lote_original VARCHAR2(60),
  cd_produto VARCHAR2(60),
  quantidade NUMERIC,
  tipo VARCHAR2(1),
  tipo_mov VARCHAR2(1),
  data DATE,
  dt_validade DATE,
  id NUMERIC
);

-- The lot-number mask's symbols: each FORMULA is a statement whose first column gives the symbol's
-- value; its first parameter, when it has one, is the product code.
CREATE TABLE lote_mascara (
  sigla VARCHAR2(20),
  formula VARCHAR2(4000)
);

-- Shipping check ------------------------------------------------------------------------------------

ALTER TABLE cotacao_new
  ADD COLUMN IF NOT EXISTS cd_cliente NUMERIC,
  ADD COLUMN IF NOT EXISTS dt_cotacao DATE,
  ADD COLUMN IF NOT EXISTS id NUMERIC,
  ADD COLUMN IF NOT EXISTS aoencerramento VARCHAR2(1),
  ADD COLUMN IF NOT EXISTS ao_cancelado VARCHAR2(1);
ALTER TABLE pecas_cotacao_new
  ADD COLUMN IF NOT EXISTS cd_sequencia NUMERIC,
  ADD COLUMN IF NOT EXISTS vl_total NUMERIC,
  ADD COLUMN IF NOT EXISTS cd_estoque NUMERIC;

-- Serial numbers: in stock while ATIVO = 'S'; a number that went out names the service-control line
-- it went to (CHAVE_DEST_CTL = the line's NREG, SEQ_DEST_CTL = its sequence).
CREATE SEQUENCE seq_numero_de_serie;
CREATE TABLE numero_de_serie (
  nreg NUMERIC DEFAULT nextval('seq_numero_de_serie'),
  cd_numero_serie VARCHAR2(60),
  cd_numero_serie_for VARCHAR2(60),
  cd_produto VARCHAR2(60),
  peso NUMERIC,
  ativo VARCHAR2(1) DEFAULT 'S',
  item_locacao VARCHAR2(1),
  id NUMERIC,
  cd_estoque NUMERIC,
  cd_cliente NUMERIC,
  chave NUMERIC,
  sequencia NUMERIC,
  tipo VARCHAR2(20),
  nr_lote VARCHAR2(60),
  nreg_conf NUMERIC,
  cd_itens_prod NUMERIC,
  nreg_enderecamento NUMERIC,
  nreg_enderecamento_saida NUMERIC,
  cd_operador_saida_ctl NUMERIC,
  chave_dest_ctl NUMERIC,
  seq_dest_ctl NUMERIC
);

-- Coil records: per serial number (LOTE_PI) its weight and value per weight unit.
CREATE TABLE csv_bobina (
  lote_pi VARCHAR2(60),
  peso NUMERIC,
  valor NUMERIC
);

-- Every move of a serial number, as the stock procedure records it.
CREATE TABLE movimento_numero_de_serie (
  nreg_numero_serie NUMERIC,
  tipo_mov VARCHAR2(1),
  id NUMERIC,
  cd_estoque NUMERIC,
  cd_cliente NUMERIC,
  chave NUMERIC,
  sequencia NUMERIC,
  tipo VARCHAR2(20),
  cd_operador NUMERIC,
  nr_lote VARCHAR2(60),
  chave_dest_ctl NUMERIC,
  seq_dest_ctl NUMERIC,
  observacao VARCHAR2(400),
  data DATE DEFAULT sysdate()
);

-- Moves one serial number. A move 'S' takes it out of stock and binds it to the service-control line
-- (P_CHAVE_DEST_CTL, P_SEQ_DEST_CTL); a number that is not in stock, or is bound to a line already,
-- is refused with an error. Every move is recorded with its remark.
CREATE OR REPLACE PROCEDURE pck_estoque.p_movimenta_numero_de_serie(
  p_nreg_numero_serie text, p_tipo_mov text, p_id text, p_cd_estoque text, p_cd_cliente text, p_chave text,
  p_sequencia text, p_tipo text, p_cd_operador text, p_nr_lote text, p_nreg_conf text, p_cd_itens_prod text,
  p_nreg_enderecamento text, p_nreg_enderecamento_saida text, p_cd_operador_saida_ctl text,
  p_chave_dest_ctl text, p_seq_dest_ctl text, p_observacao text)
LANGUAGE plpgsql AS $$
DECLARE
  numero erp.numero_de_serie%ROWTYPE;
BEGIN
  SELECT * INTO numero FROM erp.numero_de_serie WHERE nreg = p_nreg_numero_serie::numeric;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Número de série % não cadastrado.', p_nreg_numero_serie;
  END IF;
  IF p_tipo_mov = 'S' THEN
    IF numero.ativo IS DISTINCT FROM 'S' OR numero.chave_dest_ctl IS NOT NULL THEN
      RAISE EXCEPTION 'Número de série % já saiu do estoque.', numero.cd_numero_serie;
    END IF;
    UPDATE erp.numero_de_serie
       SET ativo = 'N', chave_dest_ctl = p_chave_dest_ctl::numeric, seq_dest_ctl = p_seq_dest_ctl::numeric,
           cd_operador_saida_ctl = p_cd_operador_saida_ctl::numeric
     WHERE nreg = numero.nreg;
  ELSIF p_tipo_mov = 'E' THEN
    UPDATE erp.numero_de_serie SET ativo = 'S', chave_dest_ctl = NULL, seq_dest_ctl = NULL WHERE nreg = numero.nreg;
  ELSE
    RAISE EXCEPTION 'Tipo de movimento inválido: %', p_tipo_mov;
  END IF;
  INSERT INTO erp.movimento_numero_de_serie (nreg_numero_serie, tipo_mov, id, cd_estoque, cd_cliente, chave,
                                             sequencia, tipo, cd_operador, nr_lote, chave_dest_ctl, seq_dest_ctl,
                                             observacao)
  VALUES (numero.nreg, p_tipo_mov, p_id::numeric, p_cd_estoque::numeric, p_cd_cliente::numeric, p_chave::numeric,
          p_sequencia::numeric, p_tipo, p_cd_operador::numeric, p_nr_lote, p_chave_dest_ctl::numeric,
          p_seq_dest_ctl::numeric, p_observacao);
END;
$$;

-- Inventory ------------------------------------------------------------------------------------------

-- Inventory items: QTD_CONTADA and QTD_CONFERIDA stay null until counted; a scan adds new items.
CREATE SEQUENCE seq_itens_inventario_estoque START 100000;
ALTER TABLE itens_inventario_estoque
  ALTER COLUMN nreg SET DEFAULT nextval('seq_itens_inventario_estoque'),
  ALTER COLUMN unidade_estoque TYPE NUMERIC USING unidade_estoque::numeric,
  ADD COLUMN IF NOT EXISTS cd_produto_display VARCHAR2(60),
  ADD COLUMN IF NOT EXISTS vl_custo NUMERIC,
  ADD COLUMN IF NOT EXISTS autorizado VARCHAR2(1),
  ADD COLUMN IF NOT EXISTS dt_mobile DATE;

-- Manufacturers of the products.
CREATE TABLE fabricante (
  cd_fabricante NUMERIC,
  no_fabricante VARCHAR2(100)
);

-- Shelf addresses of the products per stock place.
CREATE TABLE produto_endereco (
  cd_produto VARCHAR2(60),
  cd_estoque NUMERIC,
  endereco VARCHAR2(200)
);

-- Cost of a product per company, where the ERP keeps one of its own.
CREATE TABLE custo_produto_empresa (
  cd_produto VARCHAR2(60),
  id NUMERIC,
  vl_custo NUMERIC
);

CREATE OR REPLACE FUNCTION pck_venda.f_produto_endereco_empresa(p0 varchar2, p1 numeric) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT MIN(endereco)::text FROM erp.produto_endereco WHERE cd_produto = p0 AND cd_estoque = p1
$$;

CREATE OR REPLACE FUNCTION pck_mobile.f_retorna_fabricante(p0 varchar2) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT F.no_fabricante::text FROM erp.produto P JOIN erp.fabricante F ON F.cd_fabricante = P.cd_fabricante
   WHERE P.cd_produto = p0 LIMIT 1
$$;

-- The cost of a product ('S': the stock cost); with a company (P_ID) the company's own cost when it
-- has one, otherwise, and without a company, the product's general cost.
CREATE OR REPLACE FUNCTION pck_venda.f_calcula_custo_produto(p_cd_produto varchar2, p_tipo text, p_tabela text,
                                                             p_id numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT COALESCE((SELECT MAX(C.vl_custo) FROM erp.custo_produto_empresa C
                    WHERE C.cd_produto = p_cd_produto AND C.id = p_id),
                  (SELECT MAX(P.vl_custo) FROM erp.produto P WHERE P.cd_produto = p_cd_produto))
$$;

-- Keys the warehouse statements look rows up by.
CREATE INDEX itens_entrada_estoque_entrada_ix ON itens_entrada_estoque (nr_entrada);
CREATE INDEX itens_entrada_estoque_nreg_ix ON itens_entrada_estoque (nreg);
CREATE INDEX embalagem_produto_produto_ix ON embalagem_produto (cd_produto);
CREATE INDEX embalagem_produto_codigo_ix ON embalagem_produto (codigo_barra);
CREATE INDEX numero_de_serie_codigo_ix ON numero_de_serie (cd_numero_serie);
CREATE INDEX numero_de_serie_produto_ix ON numero_de_serie (cd_produto);
CREATE INDEX numero_de_serie_destino_ix ON numero_de_serie (chave_dest_ctl);
CREATE INDEX itens_inventario_estoque_inventario_ix ON itens_inventario_estoque (nr_inventario, cd_produto);
CREATE INDEX itens_inventario_estoque_nreg_ix ON itens_inventario_estoque (nreg);
