-- Stand-in ERP, named queries: what RetornaSelect's named statements read beyond the sales tables
-- (technicians' services on quotations, restaurant launch details, collection schedules), the
-- dashboard's target functions and month names, and a clock tests can set.

-- The stand-in's clock. SYSDATE (orafce's oracle.sysdate(), which the translator emits) is the
-- server's time in orafce.timezone unless this table holds a row: then it is that date and time.
-- Tests set "today" with INSERT INTO stand_in_data_atual VALUES ('2026-06-15 10:00:00'); the
-- dashboard's windows depend on it.
CREATE TABLE stand_in_data_atual (data_atual DATE NOT NULL);
CREATE OR REPLACE FUNCTION ora_sysdate_servidor() RETURNS oracle.date
  LANGUAGE c STABLE STRICT AS '$libdir/orafce', 'orafce_sysdate';
CREATE OR REPLACE FUNCTION oracle.sysdate() RETURNS oracle.date
LANGUAGE sql STABLE AS $$
  SELECT COALESCE((SELECT MAX(data_atual) FROM erp.stand_in_data_atual), erp.ora_sysdate_servidor())
$$;

-- Collection schedules (a view in the ERP; kind 'S' waste, 'R' recyclables).
ALTER TABLE v_agendamento_mobile
  ADD COLUMN IF NOT EXISTS cd_agendamento NUMERIC,
  ADD COLUMN IF NOT EXISTS dt_agendamento DATE,
  ADD COLUMN IF NOT EXISTS cd_cliente NUMERIC,
  ADD COLUMN IF NOT EXISTS no_cliente VARCHAR2(200),
  ADD COLUMN IF NOT EXISTS endereco VARCHAR2(200);

-- Restaurant launches: closing of a launch, launch time and deletion of an item, complement values,
-- the product's stock unit.
ALTER TABLE lancamento_rest ADD COLUMN IF NOT EXISTS dt_fechamento DATE;
ALTER TABLE itens_lancamento_rest
  ADD COLUMN IF NOT EXISTS dt_lancamento DATE,
  ADD COLUMN IF NOT EXISTS cd_operador_exclusao NUMERIC;
ALTER TABLE produto_complemento ADD COLUMN IF NOT EXISTS valor NUMERIC;
ALTER TABLE produto ADD COLUMN IF NOT EXISTS unidade_estoque NUMERIC;

-- Technicians' time on quotation services.
ALTER TABLE cotacao_new
  ADD COLUMN IF NOT EXISTS cd_cliente NUMERIC,
  ADD COLUMN IF NOT EXISTS aoencerramento VARCHAR2(1),
  ADD COLUMN IF NOT EXISTS ao_cancelado VARCHAR2(1),
  ADD COLUMN IF NOT EXISTS aprovada_reprovada_por NUMERIC,
  ADD COLUMN IF NOT EXISTS placa VARCHAR2(20),
  ADD COLUMN IF NOT EXISTS previsao_entrega VARCHAR2(20),
  ADD COLUMN IF NOT EXISTS horario_entrega DATE;
ALTER TABLE servico ADD COLUMN IF NOT EXISTS ao_muda_status_controle VARCHAR2(1);

-- The order upload may have created it with the columns it writes; these are the ones read here.
CREATE TABLE IF NOT EXISTS servicos_cotacao_new (nreg NUMERIC);
ALTER TABLE servicos_cotacao_new ADD COLUMN IF NOT EXISTS cd_cotacao NUMERIC;
ALTER TABLE servicos_cotacao_new ADD COLUMN IF NOT EXISTS cd_sequencia NUMERIC;
ALTER TABLE servicos_cotacao_new ADD COLUMN IF NOT EXISTS cd_servico NUMERIC;
ALTER TABLE servicos_cotacao_new ADD COLUMN IF NOT EXISTS qtd_horas NUMERIC;
ALTER TABLE servicos_cotacao_new ADD COLUMN IF NOT EXISTS observacao VARCHAR2(2000);
ALTER TABLE servicos_cotacao_new ADD COLUMN IF NOT EXISTS dt_previsao DATE;

CREATE TABLE servico_operador (
  cd_servico NUMERIC,
  cd_operador NUMERIC
);

-- Time appropriated on a service (TIPO 'S') by an operator; AO_ENCERRADO 'S' once closed.
CREATE TABLE apro_serv_orc (
  nreg NUMERIC,
  cd_operador NUMERIC,
  ao_encerrado VARCHAR2(1),
  tipo VARCHAR2(1)
);

-- The statuses a quotation went through.
CREATE TABLE status_cotacao_new (
  cd_status_cotacao_new NUMERIC,
  cd_cotacao NUMERIC,
  cd_status NUMERIC
);

-- Hours as a fraction of a day's clock: 1.5 -> '1:30', 0.25 -> '0:15'.
CREATE OR REPLACE FUNCTION f_fulltimetostr_trim(p_horas numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN p_horas IS NULL THEN NULL
              ELSE trunc(round(p_horas * 60) / 60)::text || ':' ||
                   lpad((round(p_horas * 60)::bigint % 60)::text, 2, '0') END
$$;

-- The dashboard's targets: an operator's sales target for a competence period, in total and per
-- client category. The period is the PERIODO_COMPETENCIA row whose DT_INICIAL..DT_FINAL holds the date.
CREATE TABLE meta_operador (
  cd_operador NUMERIC,
  dt_inicial DATE,
  dt_final DATE,
  vl_meta NUMERIC
);
CREATE TABLE meta_operador_categoria (
  cd_operador NUMERIC,
  dt_inicial DATE,
  dt_final DATE,
  cd_categoria NUMERIC,
  vl_meta NUMERIC
);

DROP FUNCTION IF EXISTS pck_utilitarios.f_meta_operador_total(integer, date);
DROP FUNCTION IF EXISTS pck_utilitarios.f_meta_operador_categoria(text, date, numeric);

-- Null when the operator has no target for the period.
CREATE OR REPLACE FUNCTION pck_utilitarios.f_meta_operador_total(p_operador numeric, p_data date) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT SUM(m.vl_meta)
    FROM erp.meta_operador m
   WHERE m.cd_operador = p_operador
     AND oracle.trunc(p_data) BETWEEN m.dt_inicial AND m.dt_final
$$;

CREATE OR REPLACE FUNCTION pck_utilitarios.f_meta_operador_categoria(p_operador numeric, p_data date,
                                                                     p_categoria numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT SUM(m.vl_meta)
    FROM erp.meta_operador_categoria m
   WHERE m.cd_operador = p_operador
     AND m.cd_categoria = p_categoria
     AND oracle.trunc(p_data) BETWEEN m.dt_inicial AND m.dt_final
$$;

-- Accented letters to their plain forms ('MARÇO' -> 'MARCO'), other characters kept.
CREATE OR REPLACE FUNCTION f_remove_caracteres_especiais2(p0 text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT pg_catalog.translate(p0, 'ÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑáàâãäéèêëíìîïóòôõöúùûüçñ',
                                  'AAAAAEEEEIIIIOOOOOUUUUCNaaaaaeeeeiiiiooooouuuucn')
$$;
