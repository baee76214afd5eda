// The sales-target dashboard: the operator's sales, freight and target of a competence period, the
// same per client category, and month by month over the current and the three previous months.
// Fragments as the ERP's statements are written (the pieces the three share written once), with
// four mends (docs/queries.md): freight once per document, UNION ALL between the partial sums, the
// calling operator's monthly target, and the share not returned read with a missing returned
// quantity as 0 and a zero quantity as whole.
#include "queries/catalogue.h"

namespace queries {
namespace {

// The budget lines' value: total less discount plus addition, ICMS substitution and IPI (a composed product's from its
// components), times the share not returned.
std::vector<Fragment> BudgetProducts() {
  // Opens X with the budget products' branch. It ends with a comma because the caller supplies the
  // freight column, any category or month columns, and the FROM. The IPI of a composed product is
  // summed over its ITENS_VENDA_COMPOSTO rows of type 'ORC' for that line, then rounded. The share
  // factor works like this: quantity 10 with 2 returned gives (10 - 2) / 10 = 0.8, so a line worth
  // 100 counts 80. With 5 of 5 returned the share is 0. With quantity 0, both NULLIF give NULL and
  // both NVL give 1, so the line counts whole.
  return {
      "   FROM (SELECT SUM((NVL(D.VL_TOTAL, 0) - NVL(D.VL_DESCONTO, 0) + ",
      "                    NVL(D.VL_ACRESCIMO, 0) + ",
      "                    (NVL(D.VL_ICMS_SUB, 0) + NVL(D.VL_ICMS_SUB_POBR, 0) + ",
      "                    ROUND(NVL(CASE ",
      "                                  WHEN G.TIPO_COMPOSICAO = 'C' THEN ",
      "                                   (SELECT ROUND(SUM(NVL(I.VL_IPI, 0)), 2) ",
      "                                      FROM ITENS_VENDA_COMPOSTO I ",
      "                                     WHERE I.TIPO_VENDA = 'ORC' ",
      "                                       AND I.NREG_PECAS = D.NREG) ",
      "                                  ELSE ",
      "                                   NVL(D.VL_IPI, 0) ",
      "                                END, ",
      "                                0), ",
      "                            2))) * (NVL(NULLIF(D.QUANTIDADE, 0) - NVL(D.QTD_DEVOLUCAO, 0), 1) / ",  // nothing
                                                                                                           // returned
                                                                                                           // is 0; a
                                                                                                           // zero
                                                                                                           // quantity
                                                                                                           // counts
                                                                                                           // whole
      "                    NVL(NULLIF(D.QUANTIDADE, 0), 1))) \"TOTAL_PROD_BRUTO\", ",
      "                0 \"TOTAL_SERV\", ",
  };
}
// Then the counter-sale lines' value, computed as the budget lines'.
std::vector<Fragment> CounterSaleProducts() {
  // Starts the third branch with UNION ALL, so it must follow the service branch's last condition.
  // Like BudgetProducts it ends with a comma for the caller's freight column. Here the quantity is
  // QTD_PRODUTO, and composed-product IPI comes from rows of type 'VB'. UNION ALL matters because
  // X is summed afterwards: if the budget branch and this branch both yielded (100, 0, 10), UNION
  // would keep one row, and the outer sums would show 100 and freight 10 instead of 200 and 20.
  return {
      "         UNION ALL ",  // identical partial rows are kept
      "         SELECT SUM((NVL(D.VL_TOTAL, 0) - NVL(D.VL_DESCONTO, 0) + ",
      "                    NVL(D.VL_ACRESCIMO, 0) + NVL(D.VL_ICMS_SUB, 0) + ",
      "                    NVL(D.VL_ICMS_SUB_POBR, 0) + ",
      "                    ROUND(NVL(CASE ",
      "                                 WHEN G.TIPO_COMPOSICAO = 'C' THEN ",
      "                                  (SELECT ROUND(SUM(NVL(I.VL_IPI, 0)), 2) ",
      "                                     FROM ITENS_VENDA_COMPOSTO I ",
      "                                    WHERE I.TIPO_VENDA = 'VB' ",
      "                                      AND I.NREG_PECAS = D.NREG) ",
      "                                 ELSE ",
      "                                  NVL(D.VL_IPI, 0) ",
      "                               END, ",
      "                               0), ",
      "                           2)) * (NVL(NULLIF(D.QTD_PRODUTO, 0) - NVL(D.QTD_DEVOLUCAO, 0), 1) / ",  // nothing
                                                                                                          // returned is
                                                                                                          // 0; a zero
                                                                                                          // quantity
                                                                                                          // counts
                                                                                                          // whole
      "                    NVL(NULLIF(D.QTD_PRODUTO, 0), 1))) \"TOTAL_PROD_BRUTO\", ",
      "                0 \"TOTAL_SERV\", ",
  };
}
// Closed within the competence period of the reference date.
std::vector<Fragment> CompetencePeriod() {
  // Adds the two bounds of the competence period. Each scalar subquery finds the
  // PERIODO_COMPETENCIA row whose DT_INICIAL to DT_FINAL range holds vOutrasInformacoes read as
  // DD/MM/RRRR. TRUNC drops the time of the closing date, so a document closed late on DT_FINAL
  // still counts. If no period holds the date, the bounds are NULL and no document passes. If two
  // periods hold it, Oracle rejects the single-row subquery, so periods must not overlap. It
  // begins with AND, so it goes after a WHERE condition.
  return {
      "            AND TRUNC(A.DT_ENCERRAMENTO) >= (SELECT DT_INICIAL FROM PERIODO_COMPETENCIA WHERE TO_DATE(",
      Quoted("vOutrasInformacoes"),
      ", 'DD/MM/RRRR') BETWEEN DT_INICIAL AND DT_FINAL) ",
      "            AND TRUNC(A.DT_ENCERRAMENTO) <= (SELECT DT_FINAL FROM PERIODO_COMPETENCIA WHERE TO_DATE(",
      Quoted("vOutrasInformacoes"),
      ", 'DD/MM/RRRR') BETWEEN DT_INICIAL AND DT_FINAL) ",
  };
}
// The counter sale's tables.
std::vector<Fragment> CounterSaleTables() {
  // Counter sale tables in comma-join form: A sale, B client, C operator, D sale item, F client
  // type, G product, H PARAMETROS. CounterSaleProducts and the callers' conditions rely on these
  // aliases, such as D.QTD_PRODUTO, A.VL_FRETE and G.TIPO_COMPOSICAO. The last entry ends with a
  // comma, so the caller must append NOTA_FISCAL NF2, plus CATEGORIA_COTACAO_ORCAMENTO CCO in the
  // category query, before its WHERE.
  return {
      "           FROM VENDAS_BALCAO      A, ", "                CLIENTE            B, ",
      "                OPERADOR           C, ", "                ITENS_VENDA_BALCAO D, ",
      "                TIPO_DE_CLIENTE    F, ", "                PRODUTO            G, ",
      "                PARAMETROS         H, ",
  };
}
// The budget services' tables.
std::vector<Fragment> ServiceTables() {
  // Budget service tables: A budget, C operator, D service line, G service, CC category. The
  // trailing comma leaves PARAMETROS H, and CCO in the category query, to the caller. The callers
  // outer-join D and G with (+), so a closed budget with no service lines still yields a row of
  // NULL service values, which SUM(NVL(...)) in the branch turns into 0. The plain join on
  // CC.CD_CATEGORIA drops budgets whose category has no CC row.
  return {
      "           FROM ORCAMENTO                   A, ",  "                OPERADOR                    C, ",
      "                SERVICOS_ORCAMENTO          D, ",  "                SERVICO                     G, ",
      "                CATEGORIA_COTACAO_ORCAMENTO CC, ",
  };
}
// Documents of the companies the operator belongs to.
std::vector<Fragment> OperatorCompanies() {
  // Keeps documents whose company ID is among the companies OPERADOR_EMPRESA lists for vOperador.
  // It begins with AND and closes its own parenthesis, so it fits into any branch's WHERE after
  // another condition. The month query's budget-products branch spells the same filter inline.
  return {
      "            AND A.ID IN (SELECT ID FROM OPERADOR_EMPRESA WHERE CD_OPERADOR = ",
      Quoted("vOperador"),
      ") ",
  };
}
}  // namespace

// Builds three named statements of the same shape: an outer select summing a derived table X of
// three partial selects joined by UNION ALL. The branches cover budget products (ORCAMENTO with
// PECAS_ORCAMENTO, NOTA_FISCAL outer-joined), budget services (SERVICOS_ORCAMENTO, products and
// freight fixed at 0) and counter sales (VENDAS_BALCAO with ITENS_VENDA_BALCAO). Every branch
// keeps only closed documents (AOENCERRAMENTO = 'S') of operator vOperador in that operator's
// companies. Budgets match the operator on CD_OPERADOR_REALIZACAO and counter sales on
// CD_OPERADOR. TOTAL_VENDA is products plus services, and the literal 0 columns let the three
// branches line up column for column.
std::vector<NamedQuery> DashboardQueries() {
  // DASHBOARD_META_OPERADOR_TOTAL has no GROUP BY in any branch. It returns one row for the
  // competence period holding reference date vOutrasInformacoes, with the target from
  // PCK_UTILITARIOS.F_META_OPERADOR_TOTAL for that operator and date.
  // DASHBOARD_META_OPERADOR_CATEGORIA groups each branch and X by CD_CATEGORIA and DS_CATEGORIA,
  // reads the target per category, and orders by description.
  // DASHBOARD_META_OPERADOR_ACOMPANHAMENTO groups by closing month and year as 'MM' and 'RRRR'
  // strings, and the two-digit month makes the final ORDER BY sort '09' before '10'. Each month's
  // target is read for its 15th day. Its window starts at LAST_DAY(ADD_MONTHS(SYSDATE, -4)) + 1,
  // so in month 6 it opens on day 1 of month 3.
  return {
      {"DASHBOARD_META_OPERADOR_TOTAL",
       lists::Joined({
           {
               " SELECT SUM(X.TOTAL_PROD_BRUTO) + SUM(X.TOTAL_SERV) TOTAL_VENDA,              SUM(X.VL_FRETE) "
               "VL_FRETE,              PCK_UTILITARIOS.F_META_OPERADOR_TOTAL(",
               Quoted("vOperador"),
               ",TO_DATE(",
               Quoted("vOutrasInformacoes"),
               ", 'DD/MM/RRRR')) VL_META ",
           },
           BudgetProducts(),
           {
               "                SUM(CASE WHEN D.NREG = (SELECT MIN(D1.NREG) FROM PECAS_ORCAMENTO D1 WHERE "
               "D1.CD_ORCAMENTO = A.CD_ORCAMENTO AND D1.CD_SEQUENCIA_ORC = A.CD_SEQUENCIA) THEN A.VL_FRETE END) "
               "VL_FRETE ",  // freight once per document, on its first line
               "           FROM ORCAMENTO       A, ",
               "                OPERADOR        C, ",
               "                PECAS_ORCAMENTO D, ",
               "                PRODUTO         G, ",
               "                PARAMETROS      H, ",
               "                NOTA_FISCAL     NF ",
               "          WHERE A.CD_OPERADOR_REALIZACAO = C.CD_OPERADOR ",
               "            AND A.CD_ORCAMENTO           = D.CD_ORCAMENTO ",
               "            AND D.CD_PRODUTO             = G.CD_PRODUTO ",
               "            AND A.CD_SEQUENCIA           = D.CD_SEQUENCIA_ORC ",
           },
           CompetencePeriod(),
           {
               "            AND A.AOENCERRAMENTO         = 'S' ",
           },
           OperatorCompanies(),
           {
               "            AND NF.NR_DA_NOTA(+)         = A.NR_NOTA ",
               "            AND NF.ID(+)                 = A.ID ",
               "            AND NF.CD_SERIE(+)           = A.CD_SERIE ",
               "            AND C.CD_OPERADOR            = ",
               Quoted("vOperador"),
               "         UNION ALL ",  // identical partial rows are kept
               "         SELECT 0 \"TOTAL_PROD_BRUTO\", ",
               "                SUM(NVL(D.VL_TOTAL, 0) - NVL(D.VL_DESCONTO, 0) + ",
               "                    NVL(D.VL_ACRESCIMO, 0)) \"TOTAL_SERV\", ",
               "                0 VL_FRETE ",
           },
           ServiceTables(),
           {
               "                PARAMETROS                  H ",
               "          WHERE A.CD_OPERADOR_REALIZACAO = C.CD_OPERADOR ",
               "            AND A.CD_ORCAMENTO           = D.CD_ORCAMENTO(+) ",
               "            AND D.CD_SERVICO             = G.CD_SERVICO(+) ",
               "            AND A.CD_SEQUENCIA           = D.CD_SEQUENCIA_ORC(+) ",
               "            AND A.CD_CATEGORIA           = CC.CD_CATEGORIA ",
           },
           CompetencePeriod(),
           {
               "            AND A.AOENCERRAMENTO         = 'S' ",
           },
           OperatorCompanies(),
           {
               "            AND C.CD_OPERADOR            = ",
               Quoted("vOperador"),
           },
           CounterSaleProducts(),
           {
               "                SUM(CASE WHEN D.NREG = (SELECT MIN(D1.NREG) FROM ITENS_VENDA_BALCAO D1 WHERE "
               "D1.NR_VENDA = A.NR_VENDA) THEN A.VL_FRETE END) VL_FRETE ",  // freight once per document, on its first
                                                                            // line
           },
           CounterSaleTables(),
           {
               "                NOTA_FISCAL        NF2 ",
               "          WHERE A.CD_CLIENTE             = B.CD_CLIENTE ",
               "            AND A.CD_OPERADOR            = C.CD_OPERADOR ",
               "            AND A.NR_VENDA               = D.NR_VENDA ",
               "            AND A.TP_CLIENTE             = F.TP_CLIENTE ",
               "            AND D.CD_PRODUTO             = G.CD_PRODUTO ",
           },
           CompetencePeriod(),
           {
               "            AND A.AOENCERRAMENTO         = 'S' ",
           },
           OperatorCompanies(),
           {
               "            AND NF2.NR_DA_NOTA(+)        = A.NR_NOTA ",
               "            AND NF2.ID(+)                = A.ID ",
               "            AND NF2.CD_SERIE(+)          = A.CD_SERIE ",
               "            AND C.CD_OPERADOR            = ",
               Quoted("vOperador"),
               ") X ",
           },
       })},
      {"DASHBOARD_META_OPERADOR_CATEGORIA",
       lists::Joined({
           {
               " SELECT SUM(X.TOTAL_PROD_BRUTO) + SUM(X.TOTAL_SERV) TOTAL_VENDA,         SUM(X.VL_FRETE) VL_FRETE,     "
               "    PCK_UTILITARIOS.F_META_OPERADOR_CATEGORIA(",
               Quoted("vOperador"),
               ",TO_DATE(",
               Quoted("vOutrasInformacoes"),
               ", 'DD/MM/RRRR'),X.CD_CATEGORIA) VL_META, ",
               "        X.CD_CATEGORIA, ",
               "        X.DS_CATEGORIA ",
           },
           BudgetProducts(),
           {
               "                SUM(CASE WHEN D.NREG = (SELECT MIN(D1.NREG) FROM PECAS_ORCAMENTO D1 WHERE "
               "D1.CD_ORCAMENTO = A.CD_ORCAMENTO AND D1.CD_SEQUENCIA_ORC = A.CD_SEQUENCIA) THEN A.VL_FRETE END) "
               "VL_FRETE, ",  // freight once per document, on its first line
               "                A.CD_CATEGORIA, ",
               "                CCO.DS_CATEGORIA ",
               "           FROM ORCAMENTO       A, ",
               "                OPERADOR        C, ",
               "                PECAS_ORCAMENTO D, ",
               "                PRODUTO         G, ",
               "                PARAMETROS      H, ",
               "                NOTA_FISCAL     NF, ",
               "                CATEGORIA_COTACAO_ORCAMENTO CCO ",
               "          WHERE A.CD_OPERADOR_REALIZACAO = C.CD_OPERADOR ",
               "            AND A.CD_CATEGORIA = CCO.CD_CATEGORIA ",
               "            AND A.CD_ORCAMENTO = D.CD_ORCAMENTO ",
               "            AND D.CD_PRODUTO = G.CD_PRODUTO ",
               "            AND A.CD_SEQUENCIA = D.CD_SEQUENCIA_ORC ",
           },
           CompetencePeriod(),
           {
               "            AND A.AOENCERRAMENTO = 'S' ",
           },
           OperatorCompanies(),
           {
               "            AND NF.NR_DA_NOTA(+) = A.NR_NOTA ",
               "            AND NF.ID(+) = A.ID ",
               "            AND NF.CD_SERIE(+) = A.CD_SERIE ",
               "            AND C.CD_OPERADOR = ",
               Quoted("vOperador"),
               "            GROUP BY A.CD_CATEGORIA, CCO.DS_CATEGORIA ",
               "         UNION ALL ",  // identical partial rows are kept
               "         SELECT 0 \"TOTAL_PROD_BRUTO\", ",
               "                SUM(NVL(D.VL_TOTAL, 0) - NVL(D.VL_DESCONTO, 0) + ",
               "                    NVL(D.VL_ACRESCIMO, 0)) \"TOTAL_SERV\", ",
               "                0 VL_FRETE, ",
               "                A.CD_CATEGORIA, ",
               "                CCO.DS_CATEGORIA ",
           },
           ServiceTables(),
           {
               "                PARAMETROS                  H, ",
               "                CATEGORIA_COTACAO_ORCAMENTO CCO ",
               "          WHERE A.CD_OPERADOR_REALIZACAO = C.CD_OPERADOR ",
               "            AND A.CD_CATEGORIA = CCO.CD_CATEGORIA ",
               "            AND A.CD_ORCAMENTO = D.CD_ORCAMENTO(+) ",
               "            AND D.CD_SERVICO = G.CD_SERVICO(+) ",
               "            AND A.CD_SEQUENCIA = D.CD_SEQUENCIA_ORC(+) ",
               "            AND A.CD_CATEGORIA = CC.CD_CATEGORIA ",
           },
           CompetencePeriod(),
           {
               "            AND A.AOENCERRAMENTO = 'S' ",
           },
           OperatorCompanies(),
           {
               "            AND C.CD_OPERADOR = ",
               Quoted("vOperador"),
               "            GROUP BY A.CD_CATEGORIA, CCO.DS_CATEGORIA ",
           },
           CounterSaleProducts(),
           {
               "                SUM(CASE WHEN D.NREG = (SELECT MIN(D1.NREG) FROM ITENS_VENDA_BALCAO D1 WHERE "
               "D1.NR_VENDA = A.NR_VENDA) THEN A.VL_FRETE END) VL_FRETE, ",  // freight once per document, on its first
                                                                             // line
               "                A.CD_CATEGORIA, ",
               "                CCO.DS_CATEGORIA ",
           },
           CounterSaleTables(),
           {
               "                NOTA_FISCAL        NF2, ",
               "                CATEGORIA_COTACAO_ORCAMENTO CCO ",
               "          WHERE A.CD_CLIENTE = B.CD_CLIENTE ",
               "            AND A.CD_CATEGORIA = CCO.CD_CATEGORIA ",
               "            AND A.CD_OPERADOR = C.CD_OPERADOR ",
               "            AND A.NR_VENDA = D.NR_VENDA ",
               "            AND A.TP_CLIENTE = F.TP_CLIENTE ",
               "            AND D.CD_PRODUTO = G.CD_PRODUTO ",
           },
           CompetencePeriod(),
           {
               "            AND A.AOENCERRAMENTO = 'S' ",
           },
           OperatorCompanies(),
           {
               "            AND NF2.NR_DA_NOTA(+) = A.NR_NOTA ",
               "            AND NF2.ID(+) = A.ID ",
               "            AND NF2.CD_SERIE(+) = A.CD_SERIE ",
               "            AND C.CD_OPERADOR = ",
               Quoted("vOperador"),
               "            GROUP BY A.CD_CATEGORIA, CCO.DS_CATEGORIA ",
               "            ) X ",
               " GROUP BY X.CD_CATEGORIA, ",
               "          X.DS_CATEGORIA ",
               " ORDER BY X.DS_CATEGORIA ",
           },
       })},
      {"DASHBOARD_META_OPERADOR_ACOMPANHAMENTO",
       lists::Joined({
           {
               " SELECT SUM(X.TOTAL_PROD_BRUTO) + SUM(X.TOTAL_SERV) TOTAL_VENDA,         SUM(X.VL_FRETE) VL_FRETE,     "
               "    PCK_UTILITARIOS.F_META_OPERADOR_TOTAL(",  // the calling operator's target
               Quoted("vOperador"),
               ",TO_DATE('15/'||X.MES||'/'||X.ANO, 'DD/MM/RRRR')) VL_META,         "
               "F_REMOVE_CARACTERES_ESPECIAIS2(TRIM(TO_CHAR(TO_DATE(X.MES, 'MM'), 'MONTH'))) MES,         X.ANO    "
               "FROM (SELECT SUM((NVL(D.VL_TOTAL, 0) - NVL(D.VL_DESCONTO, 0) +                     NVL(D.VL_ACRESCIMO, "
               "0) +                     (NVL(D.VL_ICMS_SUB, 0) + NVL(D.VL_ICMS_SUB_POBR, 0) +                     "
               "ROUND(NVL(CASE                                   WHEN G.TIPO_COMPOSICAO = 'C' THEN                     "
               "               (SELECT ROUND(SUM(NVL(I.VL_IPI, 0)), 2)                                       FROM "
               "ITENS_VENDA_COMPOSTO I                                      WHERE I.TIPO_VENDA = 'ORC'                 "
               "                       AND I.NREG_PECAS = D.NREG)                                   ELSE               "
               "                     NVL(D.VL_IPI, 0)                                 END,                             "
               "    0),                             2))) * (NVL(NULLIF(D.QUANTIDADE, 0) - NVL(D.QTD_DEVOLUCAO, 0), 1) "
               "/                     NVL(NULLIF(D.QUANTIDADE, 0), 1))) \"TOTAL_PROD_BRUTO\",                 0 "
               "\"TOTAL_SERV\",                 SUM(CASE WHEN D.NREG = (SELECT MIN(D1.NREG) FROM PECAS_ORCAMENTO D1 "
               "WHERE D1.CD_ORCAMENTO = A.CD_ORCAMENTO AND D1.CD_SEQUENCIA_ORC = A.CD_SEQUENCIA) THEN A.VL_FRETE END) "
               "VL_FRETE,                 TO_CHAR(A.DT_ENCERRAMENTO,'MM') MES,                 "
               "TO_CHAR(A.DT_ENCERRAMENTO,'RRRR') ANO            FROM ORCAMENTO       A,                 OPERADOR      "
               "  C,                 PECAS_ORCAMENTO D,                 PRODUTO         G,                 PARAMETROS  "
               "    H,                 NOTA_FISCAL     NF           WHERE A.CD_OPERADOR_REALIZACAO = C.CD_OPERADOR     "
               "        AND A.CD_ORCAMENTO = D.CD_ORCAMENTO             AND D.CD_PRODUTO = G.CD_PRODUTO             "
               "AND A.CD_SEQUENCIA = D.CD_SEQUENCIA_ORC             AND TRUNC(A.DT_ENCERRAMENTO) >= "
               "TRUNC((LAST_DAY(ADD_MONTHS(SYSDATE, -4)) + 1))             AND TRUNC(A.DT_ENCERRAMENTO) <= "
               "TRUNC(SYSDATE)             AND A.ID IN (SELECT ID FROM OPERADOR_EMPRESA WHERE CD_OPERADOR = ",  // nothing
                                                                                                                // returned
                                                                                                                // is 0;
                                                                                                                // a
                                                                                                                // zero
                                                                                                                // quantity
                                                                                                                // counts
                                                                                                                // whole;
                                                                                                                // freight
                                                                                                                // once
                                                                                                                // per
                                                                                                                // document,
                                                                                                                // on
                                                                                                                // its
                                                                                                                // first
                                                                                                                // line
               Quoted("vOperador"),
               ") ",
               "            AND NF.NR_DA_NOTA(+) = A.NR_NOTA ",
               "            AND NF.ID(+) = A.ID ",
               "            AND NF.CD_SERIE(+) = A.CD_SERIE ",
               "            AND C.CD_OPERADOR = ",
               Quoted("vOperador"),
               "            AND A.AOENCERRAMENTO = 'S' ",
               "            GROUP BY TO_CHAR(A.DT_ENCERRAMENTO,'MM'), TO_CHAR(A.DT_ENCERRAMENTO,'RRRR') ",
               "         UNION ALL ",  // identical partial rows are kept
               "         SELECT 0 \"TOTAL_PROD_BRUTO\", ",
               "                SUM(NVL(D.VL_TOTAL, 0) - NVL(D.VL_DESCONTO, 0) + ",
               "                    NVL(D.VL_ACRESCIMO, 0)) \"TOTAL_SERV\", ",
               "                0 VL_FRETE, ",
               "                TO_CHAR(A.DT_ENCERRAMENTO,'MM') MES, ",
               "                TO_CHAR(A.DT_ENCERRAMENTO,'RRRR') ANO ",
           },
           ServiceTables(),
           {
               "                PARAMETROS                  H ",
               "          WHERE A.CD_OPERADOR_REALIZACAO = C.CD_OPERADOR ",
               "            AND A.CD_ORCAMENTO = D.CD_ORCAMENTO(+) ",
               "            AND D.CD_SERVICO = G.CD_SERVICO(+) ",
               "            AND A.CD_SEQUENCIA = D.CD_SEQUENCIA_ORC(+) ",
               "            AND A.CD_CATEGORIA = CC.CD_CATEGORIA ",
               "            AND TRUNC(A.DT_ENCERRAMENTO) >= TRUNC((LAST_DAY(ADD_MONTHS(SYSDATE, -4)) + 1)) ",
               "            AND TRUNC(A.DT_ENCERRAMENTO) <= TRUNC(SYSDATE) ",
           },
           OperatorCompanies(),
           {
               "            AND C.CD_OPERADOR = ",
               Quoted("vOperador"),
               "            AND A.AOENCERRAMENTO = 'S' ",
               "            GROUP BY TO_CHAR(A.DT_ENCERRAMENTO,'MM'), TO_CHAR(A.DT_ENCERRAMENTO,'RRRR') ",
           },
           CounterSaleProducts(),
           {
               "                SUM(CASE WHEN D.NREG = (SELECT MIN(D1.NREG) FROM ITENS_VENDA_BALCAO D1 WHERE "
               "D1.NR_VENDA = A.NR_VENDA) THEN A.VL_FRETE END) VL_FRETE, ",  // freight once per document, on its first
                                                                             // line
               "                TO_CHAR(A.DT_ENCERRAMENTO,'MM') MES, ",
               "                TO_CHAR(A.DT_ENCERRAMENTO,'RRRR') ANO ",
           },
           CounterSaleTables(),
           {
               "                NOTA_FISCAL        NF2 ",
               "          WHERE A.CD_CLIENTE = B.CD_CLIENTE ",
               "            AND A.CD_OPERADOR = C.CD_OPERADOR ",
               "            AND A.NR_VENDA = D.NR_VENDA ",
               "            AND A.TP_CLIENTE = F.TP_CLIENTE ",
               "            AND D.CD_PRODUTO = G.CD_PRODUTO ",
               "            AND TRUNC(A.DT_ENCERRAMENTO) >= TRUNC((LAST_DAY(ADD_MONTHS(SYSDATE, -4)) + 1)) ",
               "            AND TRUNC(A.DT_ENCERRAMENTO) <= TRUNC(SYSDATE) ",
           },
           OperatorCompanies(),
           {
               "            AND NF2.NR_DA_NOTA(+) = A.NR_NOTA ",
               "            AND NF2.ID(+) = A.ID ",
               "            AND NF2.CD_SERIE(+) = A.CD_SERIE ",
               "            AND C.CD_OPERADOR = ",
               Quoted("vOperador"),
               "            AND A.AOENCERRAMENTO = 'S' ",
               "            GROUP BY TO_CHAR(A.DT_ENCERRAMENTO,'MM'), TO_CHAR(A.DT_ENCERRAMENTO,'RRRR')  ",
               " ) X ",
               " GROUP BY X.MES, X.ANO ",
               " ORDER BY X.ANO, X.MES ",
           },
       })},
  };
}

}  // namespace queries
