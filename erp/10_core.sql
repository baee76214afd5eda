-- Stand-in ERP: the packages (as schemas) and the core database functions the statements call:
-- F_VERIFICA_PARAMETRO, CRIPT, PCK_UTILITARIOS.F_ROUND_ABNT.

CREATE SCHEMA IF NOT EXISTS pck_gestao_web;
CREATE SCHEMA IF NOT EXISTS pck_fiscal;
CREATE SCHEMA IF NOT EXISTS pck_financeiro;
CREATE SCHEMA IF NOT EXISTS pck_mobile;
CREATE SCHEMA IF NOT EXISTS pck_estoque;
CREATE SCHEMA IF NOT EXISTS pck_utilitarios;
CREATE SCHEMA IF NOT EXISTS pck_venda;

-- The value of an ERP parameter as text: VALOR_LONGO when not empty, else VALOR; null when the
-- parameter does not exist. PARAMETRO is created in 20_access.sql.
CREATE OR REPLACE FUNCTION f_verifica_parametro(p_chave varchar2) RETURNS varchar2
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_valor varchar2(4000);
BEGIN
  SELECT COALESCE(NULLIF(p.valor_longo::text, ''), p.valor::text) INTO v_valor
    FROM parametro p WHERE p.chave = p_chave;
  RETURN v_valor;
END;
$$;

-- CRIPT(text, key): the ERP's reversible password cipher. Ours is a keyed involution on printable
-- ASCII (32..126): c -> 32 + ((k_i - (c - 32)) mod 95) with k_i = ascii(key[i mod len(key)]) + i, so
-- CRIPT(CRIPT(x, k), k) = x. Other characters pass unchanged; null gives null. Operators' passwords
-- are stored enciphered with the key 'QPLUNA-VORTE' (the operator list deciphers them with the same call).
CREATE OR REPLACE FUNCTION cript(p_texto varchar2, p_chave varchar2) RETURNS varchar2
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v_out text := '';
  v_key text := COALESCE(p_chave::text, '');
  v_len int := length(COALESCE(p_chave::text, ''));
  c int;
  k int;
BEGIN
  IF p_texto IS NULL THEN
    RETURN NULL;
  END IF;
  FOR i IN 1 .. length(p_texto::text) LOOP
    c := ascii(substr(p_texto::text, i, 1));
    IF c BETWEEN 32 AND 126 THEN
      k := CASE WHEN v_len = 0 THEN 0 ELSE ascii(substr(v_key, ((i - 1) % v_len) + 1, 1)) END + i;
      c := 32 + (((k - (c - 32)) % 95) + 95) % 95;
      v_out := v_out || chr(c);
    ELSE
      v_out := v_out || substr(p_texto::text, i, 1);
    END IF;
  END LOOP;
  RETURN v_out;
END;
$$;

-- Rounding by ABNT NBR 5891: to p_casas decimals; a discarded part of exactly one half rounds to the
-- even neighbour, more than a half rounds away from zero, less than a half is dropped.
-- F_ROUND_ABNT(2.345, 2) = 2.34, (2.355, 2) = 2.36, (2.3451, 2) = 2.35, (-2.345, 2) = -2.34.
CREATE OR REPLACE FUNCTION pck_utilitarios.f_round_abnt(p_valor numeric, p_casas integer DEFAULT 2)
RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v_escala numeric;
  v_abs numeric;
  v_base numeric;
  v_resto numeric;
BEGIN
  IF p_valor IS NULL THEN
    RETURN NULL;
  END IF;
  v_escala := power(10::numeric, COALESCE(p_casas, 2));
  v_abs := abs(p_valor) * v_escala;
  v_base := trunc(v_abs);
  v_resto := v_abs - v_base;
  IF v_resto > 0.5 OR (v_resto = 0.5 AND mod(v_base, 2) = 1) THEN
    v_base := v_base + 1;
  END IF;
  RETURN round(sign(p_valor) * v_base / v_escala, COALESCE(p_casas, 2));
END;
$$;
