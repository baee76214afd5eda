-- Stand-in ERP: Oracle's implicit conversions and NLS behaviour that the server's statements rely on.
--
-- The statement translator (src/db/translator, rules in docs/translator.md) rewrites Oracle syntax;
-- what Oracle decides at run time from the values' types is reproduced here:
--   * text compared with, or used in arithmetic with, a number is read as a number (Oracle converts the
--     character side): operators for every (number, text) pair;
--   * a date plus or minus a text is the date plus or minus that many days;
--   * texts written into number columns may use the decimal comma ('3,5'): an assignment cast;
--   * numbers and dates turned into text (||, TO_CHAR without mask) look as Oracle prints them under
--     Brazilian NLS settings: decimal comma, no trailing zeros, no leading zero before the comma,
--     dates as DD/MM/RR;
--   * TO_CHAR's G and D separators are Brazilian ('.' and ','), whatever the server's locale;
--   * TO_DATE reads RR and RRRR years the Oracle way (two-digit years 00-49 are 20xx, 50-99 19xx).
-- Helpers are named ora_*; the translator emits calls to them.

-- Number to text as Oracle prints it with NLS_NUMERIC_CHARACTERS ',.'.
CREATE OR REPLACE FUNCTION ora_text(value numeric) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT pg_catalog.replace(
           pg_catalog.regexp_replace(pg_catalog.trim_scale(value)::text, '^(-?)0\.', '\1.'), '.', ',')
$$;
CREATE OR REPLACE FUNCTION ora_text(value double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT ora_text(value::numeric) $$;
CREATE OR REPLACE FUNCTION ora_text(value text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT value $$;
-- Dates print with the Brazilian default date format DD/MM/RR.
CREATE OR REPLACE FUNCTION ora_text(value timestamp) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT pg_catalog.to_char(value, 'DD/MM/YY') $$;

-- Text to number: Oracle with Brazilian settings reads a decimal comma.
CREATE OR REPLACE FUNCTION ora_to_number(value text) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  -- Through varchar: a plain text-to-numeric cast would call this function again (see the cast below).
  SELECT NULLIF(pg_catalog.btrim(pg_catalog.replace(value, ',', '.')), '')::varchar::numeric
$$;
CREATE OR REPLACE FUNCTION ora_to_number(value numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT value $$;
CREATE OR REPLACE FUNCTION ora_to_number(value text, mask text) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE SET lc_numeric = 'pt_BR.UTF-8' AS $$
  SELECT pg_catalog.to_number(value, mask)
$$;

-- TO_CHAR: without a mask as Oracle prints the value; with a mask under Brazilian separators.
CREATE OR REPLACE FUNCTION ora_to_char(value numeric) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT ora_text(value) $$;
CREATE OR REPLACE FUNCTION ora_to_char(value double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT ora_text(value::numeric) $$;
CREATE OR REPLACE FUNCTION ora_to_char(value text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT value $$;
CREATE OR REPLACE FUNCTION ora_to_char(value timestamp) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT ora_text(value) $$;
CREATE OR REPLACE FUNCTION ora_to_char(value numeric, mask text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE SET lc_numeric = 'pt_BR.UTF-8' AS $$
  SELECT pg_catalog.to_char(value, mask)
$$;
CREATE OR REPLACE FUNCTION ora_to_char(value double precision, mask text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT ora_to_char(value::numeric, mask) $$;
-- Year masks: RRRR prints as YYYY and RR as YY. Month names are Portuguese, as Oracle prints them
-- under the Brazilian settings: MONTH upper case, Month initial capital, month lower case, padded
-- to the longest name (9 characters) unless FM comes right before; MON/Mon/mon the abbreviations.
CREATE OR REPLACE FUNCTION ora_to_char(value timestamp, mask text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  names CONSTANT text[] := ARRAY['JANEIRO', 'FEVEREIRO', 'MARÇO', 'ABRIL', 'MAIO', 'JUNHO', 'JULHO', 'AGOSTO',
                                 'SETEMBRO', 'OUTUBRO', 'NOVEMBRO', 'DEZEMBRO'];
  name text := names[pg_catalog.date_part('month', value)::integer];
  short text := pg_catalog.left(name, 3);
  pg_mask text := pg_catalog.replace(pg_catalog.replace(mask, 'RRRR', 'YYYY'), 'RR', 'YY');
BEGIN
  IF pg_catalog.strpos(pg_catalog.upper(pg_mask), 'MON') = 0 THEN
    RETURN pg_catalog.to_char(value, pg_mask);
  END IF;
  pg_mask := pg_catalog.replace(pg_mask, 'FMMONTH', '"' || name || '"');
  pg_mask := pg_catalog.replace(pg_mask, 'FMMonth', '"' || pg_catalog.initcap(name) || '"');
  pg_mask := pg_catalog.replace(pg_mask, 'FMmonth', '"' || pg_catalog.lower(name) || '"');
  pg_mask := pg_catalog.replace(pg_mask, 'MONTH', '"' || pg_catalog.rpad(name, 9) || '"');
  pg_mask := pg_catalog.replace(pg_mask, 'Month', '"' || pg_catalog.rpad(pg_catalog.initcap(name), 9) || '"');
  pg_mask := pg_catalog.replace(pg_mask, 'month', '"' || pg_catalog.rpad(pg_catalog.lower(name), 9) || '"');
  pg_mask := pg_catalog.replace(pg_mask, 'MON', '"' || short || '"');
  pg_mask := pg_catalog.replace(pg_mask, 'Mon', '"' || pg_catalog.initcap(short) || '"');
  pg_mask := pg_catalog.replace(pg_mask, 'mon', '"' || pg_catalog.lower(short) || '"');
  RETURN pg_catalog.to_char(value, pg_mask);
END
$$;
CREATE OR REPLACE FUNCTION ora_to_char(value text, mask text) RETURNS text
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$ SELECT ora_to_char(ora_to_number(value), mask) $$;

-- TO_DATE: RR and RRRR accept two-digit years and place them in 1950-2049, as Oracle does.
CREATE OR REPLACE FUNCTION ora_to_date(value text, mask text) RETURNS oracle.date
LANGUAGE plpgsql STABLE STRICT PARALLEL SAFE AS $$
DECLARE
  result timestamp;
  year integer;
BEGIN
  IF pg_catalog.btrim(value) = '' THEN
    RETURN NULL;
  END IF;
  result := pg_catalog.to_timestamp(value, pg_catalog.replace(pg_catalog.replace(mask, 'RRRR', 'YYYY'), 'RR', 'YYYY'))::timestamp;
  IF pg_catalog.strpos(pg_catalog.upper(mask), 'RR') > 0 THEN
    year := pg_catalog.date_part('year', result)::integer;
    IF year < 50 THEN
      result := result + pg_catalog.make_interval(years => 2000);
    ELSIF year < 100 THEN
      result := result + pg_catalog.make_interval(years => 1900);
    END IF;
  END IF;
  RETURN result::timestamp(0);
END;
$$;
-- TO_DATE of a date: Oracle prints it with DD/MM/RR first, which drops the time of day.
CREATE OR REPLACE FUNCTION ora_to_date(value timestamp, mask text) RETURNS oracle.date
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$
  SELECT ora_to_date(pg_catalog.to_char(value, 'DD/MM/YYYY'), pg_catalog.replace(mask, 'RRRR', 'YYYY'))
$$;

-- TRUNC: of a date it is a date again (so that date - date gives days, as in Oracle), of a number a number.
CREATE OR REPLACE FUNCTION ora_trunc(value timestamp) RETURNS oracle.date
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT pg_catalog.date_trunc('day', value)::oracle.date $$;
CREATE OR REPLACE FUNCTION ora_trunc(value timestamp, unit text) RETURNS oracle.date
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT pg_catalog.date_trunc(CASE pg_catalog.upper(unit)
                                 WHEN 'MM' THEN 'month' WHEN 'MON' THEN 'month' WHEN 'MONTH' THEN 'month'
                                 WHEN 'YYYY' THEN 'year' WHEN 'YEAR' THEN 'year' WHEN 'RRRR' THEN 'year'
                                 WHEN 'HH' THEN 'hour' WHEN 'HH24' THEN 'hour' WHEN 'MI' THEN 'minute'
                                 ELSE 'day' END, value)::oracle.date
$$;
CREATE OR REPLACE FUNCTION ora_trunc(value numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT pg_catalog.trunc(value) $$;
CREATE OR REPLACE FUNCTION ora_trunc(value numeric, places integer) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT pg_catalog.trunc(value, places) $$;

-- Text meets number: Oracle converts the text. One operator per comparison and arithmetic operator
-- and per pair of types the statements combine (text and VARCHAR2 with integer, bigint and numeric,
-- both ways round), and date plus or minus text.
DO $$
DECLARE
  number_type text;
  text_type text;
  op record;
  fn text;
BEGIN
  FOREACH number_type IN ARRAY ARRAY['numeric', 'integer', 'bigint'] LOOP
    FOREACH text_type IN ARRAY ARRAY['text'] LOOP
      FOR op IN SELECT * FROM (VALUES ('=', 'eq', 'boolean'), ('<>', 'ne', 'boolean'), ('<', 'lt', 'boolean'),
                                      ('<=', 'le', 'boolean'), ('>', 'gt', 'boolean'), ('>=', 'ge', 'boolean'),
                                      ('+', 'add', 'numeric'), ('-', 'sub', 'numeric'), ('*', 'mul', 'numeric'),
                                      ('/', 'div', 'numeric')) AS v(sym, name, result) LOOP
        -- number op text
        fn := format('ora_%s_%s_%s', op.name, pg_catalog.replace(number_type, '.', '_'), pg_catalog.replace(text_type, '.', '_'));
        EXECUTE format('CREATE OR REPLACE FUNCTION %I(l %s, r %s) RETURNS %s LANGUAGE sql IMMUTABLE PARALLEL SAFE '
                       'AS $f$ SELECT l::numeric %s ora_to_number(r::text) $f$', fn, number_type, text_type, op.result, op.sym);
        IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_operator
                        WHERE oprname = op.sym AND oprleft = number_type::regtype AND oprright = text_type::regtype) THEN
          EXECUTE format('CREATE OPERATOR %s (LEFTARG = %s, RIGHTARG = %s, FUNCTION = %I)', op.sym, number_type, text_type, fn);
        END IF;
        -- text op number
        fn := format('ora_%s_%s_%s', op.name, pg_catalog.replace(text_type, '.', '_'), number_type);
        EXECUTE format('CREATE OR REPLACE FUNCTION %I(l %s, r %s) RETURNS %s LANGUAGE sql IMMUTABLE PARALLEL SAFE '
                       'AS $f$ SELECT ora_to_number(l::text) %s r::numeric $f$', fn, text_type, number_type, op.result, op.sym);
        IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_operator
                        WHERE oprname = op.sym AND oprleft = text_type::regtype AND oprright = number_type::regtype) THEN
          EXECUTE format('CREATE OPERATOR %s (LEFTARG = %s, RIGHTARG = %s, FUNCTION = %I)', op.sym, text_type, number_type, fn);
        END IF;
      END LOOP;
    END LOOP;
  END LOOP;

  -- VARCHAR2 compared with text: orafce's VARCHAR2 also casts implicitly to numbers, so with the
  -- operators above a comparison with a text literal would be ambiguous; these exact ones compare
  -- as text.
  FOR op IN SELECT * FROM (VALUES ('=', 'texteq'), ('<>', 'textne'), ('<', 'text_lt'), ('<=', 'text_le'),
                                  ('>', 'text_gt'), ('>=', 'text_ge')) AS v(sym, proc) LOOP
    FOREACH text_type IN ARRAY ARRAY['oracle.varchar2:oracle.varchar2', 'oracle.varchar2:text', 'text:oracle.varchar2'] LOOP
      fn := format('ora_%s_%s', op.proc, pg_catalog.replace(pg_catalog.replace(text_type, '.', '_'), ':', '_'));
      EXECUTE format('CREATE OR REPLACE FUNCTION %I(l %s, r %s) RETURNS boolean LANGUAGE sql IMMUTABLE PARALLEL SAFE '
                     'AS $f$ SELECT pg_catalog.%s(l::text, r::text) $f$', fn, pg_catalog.split_part(text_type, ':', 1),
                     pg_catalog.split_part(text_type, ':', 2), op.proc);
      IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_operator
                      WHERE oprname = op.sym AND oprleft = pg_catalog.split_part(text_type, ':', 1)::regtype
                        AND oprright = pg_catalog.split_part(text_type, ':', 2)::regtype) THEN
        EXECUTE format('CREATE OPERATOR %s (LEFTARG = %s, RIGHTARG = %s, FUNCTION = %I)', op.sym,
                       pg_catalog.split_part(text_type, ':', 1), pg_catalog.split_part(text_type, ':', 2), fn);
      END IF;
    END LOOP;
  END LOOP;

  FOREACH text_type IN ARRAY ARRAY['text', 'oracle.varchar2'] LOOP
    FOR op IN SELECT * FROM (VALUES ('+', 'add'), ('-', 'sub')) AS v(sym, name) LOOP
      fn := format('ora_%s_date_%s', op.name, pg_catalog.replace(text_type, '.', '_'));
      EXECUTE format('CREATE OR REPLACE FUNCTION %I(l oracle.date, r %s) RETURNS oracle.date LANGUAGE sql IMMUTABLE '
                     'PARALLEL SAFE AS $f$ SELECT (l::timestamp %s ora_to_number(r::text) * interval ''1 day'')::oracle.date $f$',
                     fn, text_type, op.sym);
      IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_operator
                      WHERE oprname = op.sym AND oprleft = 'oracle.date'::regtype AND oprright = text_type::regtype) THEN
        EXECUTE format('CREATE OPERATOR %s (LEFTARG = oracle.date, RIGHTARG = %s, FUNCTION = %I)', op.sym, text_type, fn);
      END IF;
    END LOOP;
  END LOOP;

  -- A decimal-comma text assigned to a number column.
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_cast
                  WHERE castsource = 'text'::regtype AND casttarget = 'numeric'::regtype) THEN
    CREATE CAST (text AS numeric) WITH FUNCTION ora_to_number(text) AS ASSIGNMENT;
  END IF;
END;
$$;
