-- Stand-in ERP: conventions every erp/*.sql file follows (see docs/database.md).
--
-- Files are loaded by scripts/erp-cluster.sh in sorted file-name order into the template database,
-- each in one transaction, as the ERP user "erp" (a superuser only while the template is loaded;
-- tests, the demo and the server run as "erp" without those rights, as the ERP's user in production) with
--   search_path = "$user", oracle, pg_catalog, public
-- so unqualified objects are created in the schema "erp" (the ERP user's own schema, as in Oracle),
-- and orafce's Oracle types and functions win over PostgreSQL's (DATE is oracle.date: a timestamp
-- with Oracle date arithmetic, date + n days, date - date = days; VARCHAR2(n) is oracle.varchar2).
--
-- Writing a domain file (NN_domain.sql; 00-29 core/access, 30-89 domains, demo data in erp/demo/):
--   * Tables: Oracle-like column types: VARCHAR2(n) for text, NUMERIC(p[,s]) for numbers (what Oracle
--     declares NUMBER), DATE for dates (time included), BYTEA for BLOBs, TEXT for CLOBs. Names are
--     written unquoted (Oracle's upper-case names fold to lower case in both databases' eyes).
--   * Empty strings are stored as null, as in Oracle: every table created after this file gets a
--     trigger "<table>_empty_as_null" (BEFORE INSERT OR UPDATE, orafce's replace_empty_strings) by the
--     event trigger below. Nothing to write by hand.
--   * Sequences: CREATE SEQUENCE name; statements use name.NEXTVAL (the translator rewrites it).
--     The codes the demo data and the tests' fixtures write themselves stay below 100000; a sequence
--     of a table they fill starts at 100001 (80_keys.sql).
--   * Keys: every table gets the ERP's primary key, and a document's lines a foreign key to their
--     document, in 80_keys.sql (loaded after every domain file): the demo data and the fixtures give
--     each row its own code or NREG, and each line an existing document.
--   * Packages are schemas: CREATE SCHEMA IF NOT EXISTS pck_x (the core packages exist already, see
--     10_core.sql), and their members are CREATE FUNCTION pck_x.f_y(...) / CREATE PROCEDURE
--     pck_x.p_y(...). Unpackaged procedures and functions go into the default schema (erp).
--   * Procedures the server calls as prepared stored procedures must be PROCEDUREs (not functions)
--     with IN / INOUT parameters in the documented order; OUT parameters are declared INOUT or OUT
--     (PostgreSQL 15 allows OUT in procedures) and must have no defaults before them. Do not
--     overload a procedure name: the layer describes parameters by name.
--   * Error-text outputs: set them to NULL on success and to the message on failure.
--   * Side-effect triggers of the ERP (e.g. RETIRADA_PEDIDO -> LOGISTICA) are ordinary triggers in the
--     domain's file.

-- Empty strings as null: attach orafce's replace_empty_strings to every new or altered table that has
-- string columns.
CREATE OR REPLACE FUNCTION erp_attach_empty_as_null() RETURNS event_trigger
LANGUAGE plpgsql AS $$
DECLARE
  obj record;
  tbl regclass;
  has_strings boolean;
BEGIN
  FOR obj IN SELECT * FROM pg_event_trigger_ddl_commands()
             WHERE object_type = 'table' AND command_tag IN ('CREATE TABLE', 'ALTER TABLE', 'CREATE TABLE AS', 'SELECT INTO')
  LOOP
    tbl := obj.objid::regclass;
    IF EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = tbl AND tgname = 'empty_as_null') THEN
      CONTINUE;
    END IF;
    SELECT EXISTS (
      SELECT 1 FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid
       WHERE a.attrelid = tbl AND a.attnum > 0 AND NOT a.attisdropped
         AND (t.typcategory = 'S' OR (t.typtype = 'd' AND EXISTS (
               SELECT 1 FROM pg_type b WHERE b.oid = t.typbasetype AND b.typcategory = 'S'))))
      INTO has_strings;
    IF has_strings AND (SELECT relkind FROM pg_class WHERE oid = tbl) IN ('r', 'p') THEN
      EXECUTE format('CREATE TRIGGER empty_as_null BEFORE INSERT OR UPDATE ON %s '
                     'FOR EACH ROW EXECUTE FUNCTION oracle.replace_empty_strings()', tbl);
    END IF;
  END LOOP;
END;
$$;

DROP EVENT TRIGGER IF EXISTS erp_empty_as_null;
CREATE EVENT TRIGGER erp_empty_as_null ON ddl_command_end
  WHEN TAG IN ('CREATE TABLE', 'ALTER TABLE', 'CREATE TABLE AS', 'SELECT INTO')
  EXECUTE FUNCTION erp_attach_empty_as_null();
