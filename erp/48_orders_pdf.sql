-- Stand-in ERP, quotation report: the client's address the quotation points at, the client's RG, the
-- printable item view V_PECAS_COTACAO and the three-argument form of the ABNT rounding the report's
-- statements call.

ALTER TABLE cliente ADD COLUMN IF NOT EXISTS rg VARCHAR2(30);
ALTER TABLE cotacao ADD COLUMN IF NOT EXISTS nreg_endereco_cli NUMERIC;
ALTER TABLE pecas_cotacao ADD COLUMN IF NOT EXISTS cd_sequencia NUMERIC;

-- The third argument only tells the ERP to round ('S'); any other value leaves the value as it is.
CREATE OR REPLACE FUNCTION pck_utilitarios.f_round_abnt(p_valor numeric, p_casas integer, p_arredonda varchar2)
RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN p_arredonda = 'S' THEN pck_utilitarios.f_round_abnt(p_valor, p_casas) ELSE p_valor END;
$$;

-- A new quotation takes the client's address from ENDERECO: a delivery address ('E') before any
-- other, the oldest first. The quotation report joins it; a client without one leaves it empty.
CREATE OR REPLACE FUNCTION f_cotacao_endereco_cli() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.nreg_endereco_cli IS NULL THEN
    SELECT e.nreg INTO NEW.nreg_endereco_cli
      FROM endereco e
     WHERE e.cd_cliente = NEW.cd_cliente
     ORDER BY CASE WHEN e.tp_endereco = 'E' THEN 0 ELSE 1 END, e.nreg
     LIMIT 1;
  END IF;
  RETURN NEW;
END;
$$;
DROP TRIGGER IF EXISTS tg_cotacao_endereco_cli ON cotacao;
CREATE TRIGGER tg_cotacao_endereco_cli BEFORE INSERT ON cotacao
  FOR EACH ROW EXECUTE FUNCTION f_cotacao_endereco_cli();

-- The printable lines of a quotation: the lines not rejected (ITEM_REJEITADO 'N', as the header's
-- total counts them), numbered in the order they were written
-- (CD_SEQUENCIA when the ERP set it), with the unit price carrying the line's surcharge and the net
-- total as the header's totals compute it (agency price over the unit price, surcharge added, the
-- rounded discount taken off). A composed product shows the taxes of its components.
CREATE OR REPLACE VIEW v_pecas_cotacao AS
SELECT pc.cd_cotacao,
       row_number() OVER (PARTITION BY pc.cd_cotacao ORDER BY pc.cd_sequencia NULLS LAST, pc.nreg) AS cd_sequencia,
       pc.nreg,
       pc.cd_produto,
       p.cd_produto_original,
       p.no_produto,
       pc.quantidade,
       pck_utilitarios.f_round_abnt(
         CASE WHEN COALESCE(pc.quantidade, 0) = 0 THEN COALESCE(pc.vl_unitario, 0)
              ELSE (pc.preco * pc.quantidade + COALESCE(pc.vl_acrescimo, 0)) / pc.quantidade END, 2) AS vl_unitario_acres,
       pck_utilitarios.f_round_abnt(pc.preco * COALESCE(pc.quantidade, 0) + COALESCE(pc.vl_acrescimo, 0), 2)
         - pck_utilitarios.f_round_abnt(COALESCE(pc.vl_desconto, 0), 2) AS vl_total_liquido,
       COALESCE(pc.vl_desconto, 0) AS vl_desconto,
       CASE WHEN p.tipo_composicao = 'C'
            THEN (SELECT pck_utilitarios.f_round_abnt(SUM(COALESCE(i.vl_ipi, 0)), 2) FROM itens_venda_composto i
                   WHERE i.tipo_venda = 'COT' AND i.nreg_pecas = pc.nreg)
            ELSE COALESCE(pc.vl_ipi, 0) END AS vl_ipi,
       CASE WHEN p.tipo_composicao = 'C'
            THEN (SELECT pck_utilitarios.f_round_abnt(SUM(COALESCE(i.vl_icms_sub, 0)), 2) FROM itens_venda_composto i
                   WHERE i.tipo_venda = 'COT' AND i.nreg_pecas = pc.nreg)
            ELSE COALESCE(pc.vl_icms_sub, 0) END AS vl_icms_sub
  FROM (SELECT x.*, CASE WHEN COALESCE(x.vl_info_agenciamento, 0) = 0 THEN COALESCE(x.vl_unitario, 0)
                         ELSE x.vl_info_agenciamento END AS preco
          FROM pecas_cotacao x
         WHERE x.item_rejeitado = 'N') pc
  LEFT JOIN produto p ON p.cd_produto = pc.cd_produto;
