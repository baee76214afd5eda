-- Stand-in ERP: what the access lists need beyond the access tables.
--
-- SUM over a text column: Oracle converts each value to a number (decimal comma under Brazilian
-- settings) before adding, e.g. SUM(VALOR) over PARAMETRO's text values. PostgreSQL finds several
-- candidate aggregates for a VARCHAR2 argument and refuses; this one reads every value with
-- ora_to_number and sums as numeric. Nulls are skipped; no rows (or only nulls) give null.
CREATE OR REPLACE FUNCTION ora_sum_text_step(total numeric, value varchar2) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN value IS NULL THEN total ELSE COALESCE(total, 0) + ora_to_number(value::text) END
$$;

CREATE AGGREGATE sum(varchar2) (
  SFUNC = ora_sum_text_step,
  STYPE = numeric
);
