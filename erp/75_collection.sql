-- Waste collection: the collections a crew checks (residue items and recyclable items), the
-- classification tables, and what the check writes back (item statuses, classifications, remarks,
-- photos). The purchases file made COLETA with the columns it reads; these are the ones the crew's
-- lists and upload use.
ALTER TABLE coleta
  ADD COLUMN IF NOT EXISTS id NUMERIC,
  ADD COLUMN IF NOT EXISTS confere_peso_nota VARCHAR2(1);

-- A product that a collection may bring (recyclables).
ALTER TABLE produto ADD COLUMN IF NOT EXISTS ao_coleta VARCHAR2(1);

CREATE TABLE residuo (
  cd_residuo NUMERIC NOT NULL PRIMARY KEY,
  descricao  VARCHAR2(200)
);

-- The items of a collection; STATUS_MOBILE is what the crew's check set (null: not checked yet).
CREATE TABLE item_coleta_residuo (
  cd_item_coleta_residuo NUMERIC NOT NULL PRIMARY KEY,
  cd_coleta              NUMERIC NOT NULL REFERENCES coleta (cd_coleta),
  cd_residuo             NUMERIC REFERENCES residuo (cd_residuo),
  peso                   NUMERIC(15, 3),
  status_mobile          VARCHAR2(1)
);

CREATE TABLE item_coleta_reciclado (
  cd_item_coleta_reciclado NUMERIC NOT NULL PRIMARY KEY,
  cd_coleta                NUMERIC NOT NULL REFERENCES coleta (cd_coleta),
  cd_produto               VARCHAR2(60),
  peso                     NUMERIC(15, 3),
  cd_unidade               NUMERIC,
  status_mobile            VARCHAR2(1),
  ao_destruicao            VARCHAR2(1)
);

CREATE TABLE coleta_nota_classificacao (
  cd_coleta_nota_classificacao NUMERIC NOT NULL PRIMARY KEY,
  descricao                    VARCHAR2(100),
  ativo                        VARCHAR2(1)
);

CREATE TABLE coleta_tipo_classificacao (
  cd_coleta_tipo_classificacao NUMERIC NOT NULL PRIMARY KEY,
  descricao                    VARCHAR2(100),
  ativo                        VARCHAR2(1)
);

CREATE TABLE item_coleta_rec_classificacao (
  nreg                         NUMERIC NOT NULL PRIMARY KEY,
  cd_item_coleta_reciclado     NUMERIC NOT NULL REFERENCES item_coleta_reciclado (cd_item_coleta_reciclado),
  cd_coleta_tipo_classificacao NUMERIC NOT NULL REFERENCES coleta_tipo_classificacao (cd_coleta_tipo_classificacao)
);

CREATE TABLE coleta_observacao_residuo (
  cd_coleta_observacao_residuo NUMERIC NOT NULL PRIMARY KEY,
  cd_coleta                    NUMERIC NOT NULL REFERENCES coleta (cd_coleta),
  observacao                   VARCHAR2(2000),
  dt_observacao                DATE,
  cd_operador                  NUMERIC
);

CREATE TABLE coleta_observacao_reciclado (
  cd_coleta_observacao_reciclado NUMERIC NOT NULL PRIMARY KEY,
  cd_coleta_nota_classificacao   NUMERIC REFERENCES coleta_nota_classificacao (cd_coleta_nota_classificacao),
  cd_item_coleta_reciclado       NUMERIC REFERENCES item_coleta_reciclado (cd_item_coleta_reciclado),
  observacao                     VARCHAR2(2000),
  dt_observacao                  DATE,
  cd_operador                    NUMERIC
);

CREATE TABLE coleta_foto (
  cd_coleta_foto           NUMERIC NOT NULL PRIMARY KEY,
  cd_coleta                NUMERIC NOT NULL REFERENCES coleta (cd_coleta),
  dt_foto                  DATE,
  arquivo_foto             VARCHAR2(500),
  cd_item_coleta_reciclado NUMERIC
);

CREATE SEQUENCE seq_item_coleta_rec_classi;
CREATE SEQUENCE seq_coleta_obs_residuo;
CREATE SEQUENCE seq_coleta_obs_reciclado;
CREATE SEQUENCE seq_coleta_foto;

-- The collections with their items counted: an item is checked once the crew set its status.
CREATE VIEW v_coleta_mobile AS
SELECT c.cd_coleta,
       c.cd_cliente,
       cl.apelido,
       e.nome_empresa,
       c.confere_peso_nota,
       (SELECT COUNT(*) FROM item_coleta_residuo r WHERE r.cd_coleta = c.cd_coleta) qtd_residuo,
       (SELECT COUNT(*) FROM item_coleta_residuo r
         WHERE r.cd_coleta = c.cd_coleta AND r.status_mobile IS NOT NULL) qtd_residuo_conferido,
       (SELECT COUNT(*) FROM item_coleta_reciclado r WHERE r.cd_coleta = c.cd_coleta) qtd_reciclado,
       (SELECT COUNT(*) FROM item_coleta_reciclado r
         WHERE r.cd_coleta = c.cd_coleta AND r.status_mobile IS NOT NULL) qtd_reciclado_conferido
  FROM coleta c
  LEFT JOIN cliente cl ON cl.cd_cliente = c.cd_cliente
  LEFT JOIN empresa e ON e.id = c.id;

CREATE VIEW v_coleta_produto AS
SELECT p.cd_produto, p.no_produto
  FROM produto p
 WHERE p.ao_coleta = 'S';

-- The products each client's collections bring, with whether the client holds a contract in force.
CREATE VIEW v_coleta_produto_cliente AS
SELECT DISTINCT i.cd_produto,
       c.cd_cliente,
       CASE WHEN EXISTS (SELECT 1 FROM contrato_cliente k
                          WHERE k.cd_cliente = c.cd_cliente
                            AND NVL(k.data_ini, sysdate()) <= sysdate()
                            AND NVL(k.data_fim, sysdate()) >= sysdate())
            THEN 'S' ELSE 'N' END ao_contrato
  FROM item_coleta_reciclado i
  JOIN coleta c ON c.cd_coleta = i.cd_coleta
 WHERE c.cd_cliente IS NOT NULL;

CREATE VIEW vitem_coleta_residuo AS
SELECT i.cd_item_coleta_residuo,
       i.cd_coleta,
       i.cd_residuo,
       i.peso,
       r.descricao,
       i.status_mobile
  FROM item_coleta_residuo i
  LEFT JOIN residuo r ON r.cd_residuo = i.cd_residuo;

CREATE VIEW vitem_coleta_reciclado AS
SELECT i.cd_item_coleta_reciclado,
       i.cd_coleta,
       i.cd_produto,
       p.no_produto,
       i.peso,
       u.ds_unidade,
       i.status_mobile,
       i.ao_destruicao
  FROM item_coleta_reciclado i
  LEFT JOIN produto p ON p.cd_produto = i.cd_produto
  LEFT JOIN unidades u ON u.cd_unidade = i.cd_unidade;
