-- Stand-in ERP: the objects the access lists and utility methods read (Parts 2.3, 4.1, 4.2):
-- parameters in both forms, companies, stocks, operators and mobile modules. Later domain files may
-- ALTER these tables to add the columns their Parts read.

-- Current form: one row per parameter (read by Checa_Parametro).
CREATE TABLE parametro (
  chave        varchar2(100) NOT NULL PRIMARY KEY,
  ds_parametro varchar2(400),
  valor        varchar2(4000),
  valor_longo  text
);

-- Old form: one row, one column per parameter (read by Checa_Parametro); domain files add their columns.
CREATE TABLE parametros (
  id                        numeric(1) DEFAULT 1 NOT NULL PRIMARY KEY CHECK (id = 1),
  cd_seguradora_particular  numeric(10),
  caminho_imagem            varchar2(400)
);
INSERT INTO parametros (id) VALUES (1);

-- Companies.
CREATE TABLE empresa (
  id                numeric(10) NOT NULL PRIMARY KEY,
  nome_empresa      varchar2(100),
  cgc_empresa       varchar2(20),
  endereco_empresa  varchar2(150),
  bairro_empresa    varchar2(60),
  cidade_empresa    varchar2(60),
  estado_empresa    varchar2(2),
  telefone_empresa  varchar2(20),
  logotipo          bytea,
  cd_fornecedor     numeric(10)
);

-- Stock locations, each of one company.
CREATE TABLE estoque (
  cd_estoque  numeric(10) NOT NULL PRIMARY KEY,
  descricao   varchar2(60),
  id          numeric(10) REFERENCES empresa (id)
);

-- Operators (ERP users); SENHA holds CRIPT(password, 'QPLUNA-VORTE').
CREATE TABLE operador (
  cd_operador                numeric(10) NOT NULL PRIMARY KEY,
  no_operador                varchar2(60),
  senha                      varchar2(60),
  supervisao                 varchar2(1) DEFAULT 'N',
  nivel_aprovacao            numeric(5),
  cd_categoria               numeric(10),
  ao_libera_rel_comissao     varchar2(1) DEFAULT 'N',
  tab_preco_util             varchar2(20),
  ao_mobile_ordem_sequencial varchar2(1) DEFAULT 'N',
  ao_mobile                  varchar2(1) DEFAULT 'N',
  ao_ativo                   varchar2(1) DEFAULT 'S',
  cd_estoque                 numeric(10),
  apro_servico               varchar2(1) DEFAULT 'N',
  ao_mobile_todas_ordens     varchar2(1) DEFAULT 'N'
);

-- Companies an operator works for; PADRAO = 'S' marks the default one.
CREATE TABLE operador_empresa (
  cd_operador numeric(10) NOT NULL REFERENCES operador (cd_operador),
  id          numeric(10) NOT NULL REFERENCES empresa (id),
  padrao      varchar2(1) DEFAULT 'N',
  PRIMARY KEY (cd_operador, id)
);

-- Stocks an operator may use; AO_PRINCIPAL = 'S' marks the principal one.
CREATE TABLE operador_estoque (
  cd_operador  numeric(10) NOT NULL REFERENCES operador (cd_operador),
  cd_estoque   numeric(10) NOT NULL REFERENCES estoque (cd_estoque),
  ao_principal varchar2(1) DEFAULT 'N',
  PRIMARY KEY (cd_operador, cd_estoque)
);

-- Mobile modules and which operator may open which.
CREATE TABLE modulo_mobile (
  cd_modulo_mobile numeric(10) NOT NULL PRIMARY KEY,
  descricao        varchar2(60)
);

CREATE TABLE operador_modulo_mobile (
  cd_operador      numeric(10) NOT NULL REFERENCES operador (cd_operador),
  cd_modulo_mobile numeric(10) NOT NULL REFERENCES modulo_mobile (cd_modulo_mobile),
  PRIMARY KEY (cd_operador, cd_modulo_mobile)
);
