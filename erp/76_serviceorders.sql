-- Service orders: the services of open quotations (new and older) and budgets a technician works on,
-- his time appropriations with their hour records, photos and the customer's signature, and the
-- database functions and procedure the appropriation upload calls. The named queries made the first
-- branch's tables with the columns they read; these are the ones the technician's list and upload use.

ALTER TABLE cotacao_new
  ADD COLUMN IF NOT EXISTS observacao VARCHAR2(2000),
  ADD COLUMN IF NOT EXISTS cd_contato NUMERIC;
ALTER TABLE cotacao
  ADD COLUMN IF NOT EXISTS placa VARCHAR2(20),
  ADD COLUMN IF NOT EXISTS cd_contato NUMERIC;
ALTER TABLE orcamento
  ADD COLUMN IF NOT EXISTS placa VARCHAR2(20),
  ADD COLUMN IF NOT EXISTS cd_contato NUMERIC,
  ADD COLUMN IF NOT EXISTS nreg_endereco_entrega NUMERIC,
  ADD COLUMN IF NOT EXISTS nreg_endereco_icms NUMERIC;

-- The services of older quotations and budgets, keyed by NREG like those of the new quotations.
ALTER TABLE servicos_cotacao
  ADD COLUMN IF NOT EXISTS nreg NUMERIC,
  ADD COLUMN IF NOT EXISTS cd_sequencia NUMERIC,
  ADD COLUMN IF NOT EXISTS cd_servico NUMERIC,
  ADD COLUMN IF NOT EXISTS qtd_horas NUMERIC,
  ADD COLUMN IF NOT EXISTS observacao VARCHAR2(2000),
  ADD COLUMN IF NOT EXISTS dt_previsao DATE;
ALTER TABLE servicos_orcamento
  ADD COLUMN IF NOT EXISTS nreg NUMERIC,
  ADD COLUMN IF NOT EXISTS cd_sequencia NUMERIC,
  ADD COLUMN IF NOT EXISTS qtd_horas NUMERIC,
  ADD COLUMN IF NOT EXISTS observacao VARCHAR2(2000),
  ADD COLUMN IF NOT EXISTS dt_previsao DATE;

ALTER TABLE endereco
  ADD COLUMN IF NOT EXISTS ds_endereco VARCHAR2(200),
  ADD COLUMN IF NOT EXISTS nr_endereco VARCHAR2(20),
  ADD COLUMN IF NOT EXISTS bairro VARCHAR2(100),
  ADD COLUMN IF NOT EXISTS cidade VARCHAR2(100),
  ADD COLUMN IF NOT EXISTS estado VARCHAR2(2),
  ADD COLUMN IF NOT EXISTS cep VARCHAR2(10);

-- A technician's time on a service row (NREG of the table TIPO names: 'S' new quotations, 'C' older
-- quotations, 'O' budgets); IMAGEM_ASSINATURA is the signature's name relative to CAMINHO_IMAGEM_SERVICO.
ALTER TABLE apro_serv_orc
  ADD COLUMN IF NOT EXISTS cd_serv_apro_orc NUMERIC,
  ADD COLUMN IF NOT EXISTS dt_ini_prev DATE,
  ADD COLUMN IF NOT EXISTS dt_fim_prev DATE,
  ADD COLUMN IF NOT EXISTS dtfim_real DATE,
  ADD COLUMN IF NOT EXISTS prometido VARCHAR2(1),
  ADD COLUMN IF NOT EXISTS imagem_assinatura VARCHAR2(500),
  ADD COLUMN IF NOT EXISTS observacao_operador VARCHAR2(2000);

CREATE TABLE hora_trab_serv_orc (
  nreg             NUMERIC NOT NULL PRIMARY KEY,
  cd_serv_apro_orc NUMERIC NOT NULL,
  hora_ini         DATE,
  hora_fim         DATE,
  latitude_ini     VARCHAR2(30),
  longitude_ini    VARCHAR2(30),
  latitude_fim     VARCHAR2(30),
  longitude_fim    VARCHAR2(30),
  forma_ini        VARCHAR2(1),
  forma_fim        VARCHAR2(1),
  justificativa    VARCHAR2(2000)
);

CREATE TABLE apropriacao_foto (
  cd_apropriacao_foto NUMERIC NOT NULL PRIMARY KEY,
  cd_serv_apro_orc    NUMERIC NOT NULL,
  dt_foto             DATE,
  arquivo_foto        VARCHAR2(500),
  cd_operador         NUMERIC,
  latitude            VARCHAR2(30),
  longitude           VARCHAR2(30)
);

CREATE SEQUENCE seq_apro_serv_orc;
CREATE SEQUENCE seq_hora_trab_serv_orc;
CREATE SEQUENCE seq_apropriacao_foto;

-- The appropriations with their real start (the first hour record) and end, and a status text.
CREATE VIEW v_apro_serv_orc AS
SELECT a.cd_serv_apro_orc,
       a.nreg,
       a.cd_operador,
       a.tipo,
       a.dt_ini_prev,
       a.dt_fim_prev,
       (SELECT MIN(h.hora_ini) FROM hora_trab_serv_orc h WHERE h.cd_serv_apro_orc = a.cd_serv_apro_orc) dt_ini_real,
       a.dtfim_real dt_fim_real,
       CASE WHEN a.ao_encerrado = 'S' THEN 'Encerrada'
            WHEN EXISTS (SELECT 1 FROM hora_trab_serv_orc h WHERE h.cd_serv_apro_orc = a.cd_serv_apro_orc)
            THEN 'Em andamento'
            ELSE 'Pendente' END status,
       a.observacao_operador,
       a.ao_encerrado,
       a.imagem_assinatura
  FROM apro_serv_orc a;

-- Hours as clock text with seconds: 1.5 -> '1:30:00'.
CREATE OR REPLACE FUNCTION f_fulltimetostr(p_horas numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN p_horas IS NULL THEN NULL
              ELSE trunc(round(p_horas * 3600) / 3600)::text || ':' ||
                   lpad(((round(p_horas * 3600)::bigint / 60) % 60)::text, 2, '0') || ':' ||
                   lpad((round(p_horas * 3600)::bigint % 60)::text, 2, '0') END
$$;

-- A number of hours (1.5) as an hour value, and an hour value as seconds.
CREATE OR REPLACE FUNCTION pck_utilitarios.f_transforma_number_hora(p_horas numeric) RETURNS interval
LANGUAGE sql IMMUTABLE AS $$ SELECT p_horas * interval '1 hour' $$;
CREATE OR REPLACE FUNCTION pck_utilitarios.f_transforma_hora_segundo(p_hora interval) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT round(extract(epoch FROM p_hora)) $$;

-- The planned end of an appropriation: its start plus the duration (the ERP also skips the
-- operator's off hours; the stand-in does not).
CREATE OR REPLACE PROCEDURE pck_utilitarios.p_encontra_data_fim(p_operador IN numeric, p_data_ini IN date,
                                                                p_segundos IN numeric, p_data_fim INOUT date)
LANGUAGE plpgsql AS $$
BEGIN
  p_data_fim := p_data_ini + p_segundos / 86400.0;
END;
$$;
-- Date differences are floating-point days here.
CREATE OR REPLACE FUNCTION f_fulltimetostr(p_horas double precision) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT f_fulltimetostr(p_horas::numeric) $$;
