-- Stand-in ERP, order history: what the history lists and the history named queries read beyond
-- the sales, delivery and dashboard tables (a budget's registration date, the invoice's issue date),
-- and the two functions they call with the effects the server reads back.

-- Open budgets are looked for by the day they were registered.
ALTER TABLE orcamento ADD COLUMN IF NOT EXISTS dt_cadastro DATE;
-- The issue date of an invoice.
ALTER TABLE nota_fiscal ADD COLUMN IF NOT EXISTS dt_emissao DATE;

-- The issue date (DD/MM/YYYY) of the invoice of a counter sale ('V': sale number), of a budget ('O':
-- code and sequence) or of a delivery ('L': delivery code); null when there is none.
CREATE OR REPLACE FUNCTION pck_fiscal.f_retorna_data_nf(p_codigo numeric, p_sequencia numeric, p_tipo text)
RETURNS varchar2 LANGUAGE sql STABLE AS $$
  SELECT TO_CHAR(MAX(nf.dt_emissao), 'DD/MM/YYYY')::varchar2
    FROM nota_fiscal nf
   WHERE nf.nr_da_nota = CASE p_tipo
           WHEN 'V' THEN (SELECT v.nr_nota FROM vendas_balcao v WHERE v.nr_venda = p_codigo)
           WHEN 'O' THEN (SELECT o.nr_nota FROM orcamento o
                           WHERE o.cd_orcamento = p_codigo AND o.cd_sequencia = p_sequencia)
           WHEN 'L' THEN (SELECT l.nr_nota FROM logistica l WHERE l.cd_logistica = p_codigo)
         END
$$;

-- The calculated fields of an item (kind 'O' budget or 'V' counter sale, document, item record) as
-- the text that follows the product's name: ' - <field>: <result>' per field; null when none.
CREATE OR REPLACE FUNCTION f_concatena_prod_calc(p0 varchar2, p1 text, p2 numeric, p3 numeric)
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT string_agg(' - ' || ip.cd_produto_campo_calculado || ': ' || ip.resultado::text, ''
                    ORDER BY ip.cd_produto_campo_calculado)
    FROM itens_produto_campo_calculado ip
   WHERE ip.cd_produto_pai = p0 AND ip.tipo = p1 AND ip.chave = p2::text AND ip.nreg_chave = p3
$$;

-- A return line's own values (unit value, addition and total), which the item statements show.
ALTER TABLE devolucao ADD COLUMN IF NOT EXISTS vl_unitario NUMERIC;
ALTER TABLE devolucao ADD COLUMN IF NOT EXISTS vl_acrescimo NUMERIC;
ALTER TABLE devolucao ADD COLUMN IF NOT EXISTS vl_total NUMERIC;

-- A quotation item's unit value with its addition, as the history shows it.
ALTER TABLE pecas_cotacao ADD COLUMN IF NOT EXISTS vl_unitario_acrescimo NUMERIC;
