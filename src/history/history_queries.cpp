// The order history's named queries: the recent documents of an operator's clients and the
// operator's own documents of a competence period, the items of one document, its returned or still
// to deliver items, and a quotation's total with taxes. The runs the history lists share are in
// history_fragments.cpp.
#include "history/history_queries.h"

#include <string>

#include "history/history_fragments.h"

namespace history {

using lists::Fragment;
using lists::IfEquals;
using lists::Quoted;
using queries::NamedQuery;

namespace {

// The documents of the competence period holding the date vOutrasInformacoes: with the situation
// "ENCERRADO" (or none) those closed in the period and the look-back window; otherwise the open ones
// created in the window (by `openDate`) and not after the period's end.
Fragment Situation(std::string_view openDate) {
  // `openDate` is the document's own date column, IA.DATA for counter sales and IA.DT_CADASTRO for
  // budgets. It is copied so it can be concatenated into the open branch's fragments.
  const std::string column(openDate);
  // Closed documents must have a closing date that is not earlier than the look-back window, which
  // starts SYSDATE minus the day count F_VERIFICA_PARAMETRO returns for
  // QUANTIDADE_DIA_HISTORICO_PEDIDOS. That date must also fall between DT_INICIAL and DT_FINAL of
  // the competence period containing vOutrasInformacoes, read as DD/MM/RRRR. All four conditions
  // must hold.
  std::vector<Fragment> closed{
      "    AND TRUNC(IA.DT_ENCERRAMENTO) >= ",
      "        TRUNC(SYSDATE - ",
      "              F_VERIFICA_PARAMETRO('QUANTIDADE_DIA_HISTORICO_PEDIDOS')) ",
      "    AND IA.DT_ENCERRAMENTO IS NOT NULL ",
      "    AND TRUNC(IA.DT_ENCERRAMENTO) >= (SELECT DT_INICIAL FROM PERIODO_COMPETENCIA WHERE TO_DATE(",
      Quoted("vOutrasInformacoes"),
      ", 'DD/MM/RRRR') BETWEEN DT_INICIAL AND DT_FINAL) ",
      "    AND TRUNC(IA.DT_ENCERRAMENTO) <= (SELECT DT_FINAL FROM PERIODO_COMPETENCIA WHERE TO_DATE(",
      Quoted("vOutrasInformacoes"),
      ", 'DD/MM/RRRR') BETWEEN DT_INICIAL AND DT_FINAL) ",
  };
  // Open documents are kept by their own date: inside the look-back window and not after the end
  // of the period. The period's start is not checked, so an open document from before the period
  // still appears while it is inside the window.
  std::vector<Fragment> open{
      Fragment("    AND TRUNC(" + column + ") >= "),
      "        TRUNC(SYSDATE - ",
      "              F_VERIFICA_PARAMETRO('QUANTIDADE_DIA_HISTORICO_PEDIDOS')) ",
      "    AND IA.DT_ENCERRAMENTO IS NULL ",
      Fragment("    AND TRUNC(" + column + ") <= (SELECT DT_FINAL FROM PERIODO_COMPETENCIA WHERE TO_DATE("),
      Quoted("vOutrasInformacoes"),
      ", 'DD/MM/RRRR') BETWEEN DT_INICIAL AND DT_FINAL) ",
  };
  // Checked in order: "ENCERRADO" gives the closed branch, an empty value also gives the closed
  // branch, and any other text, such as "ABERTO", gives the open branch.
  return IfEquals("vOutrasInformacoes2", "ENCERRADO", closed, {IfEquals("vOutrasInformacoes2", "", closed, open)});
}

// Where a kind has no statement of its own: no rows, with the columns (and their kinds) the item
// statements give, so that the head around it stays valid.
const std::vector<Fragment> kNoItems{
    " SELECT P.CD_PRODUTO, PR.NO_PRODUTO, P.VL_UNITARIO_ACRESCIMO VL_UNITARIO, P.VL_TOTAL, P.QUANTIDADE,"
    " P.QTD_DEVOLUCAO FROM PECAS_ORCAMENTO P, PRODUTO PR WHERE P.CD_PRODUTO = PR.CD_PRODUTO AND 1 = 2 "};
// Its columns have the names the delivery heads read through YZ (QTD_DEVOLUCAO, QTD_ENTREGAR,
// VL_UNITARIO, CD_PRODUTO_ORIGINAL, QUANTIDADE and the others). With "1 = 2" it returns no rows,
// but the surrounding statement still parses.
const std::vector<Fragment> kNoDeliveries{
    " SELECT PC.CD_PRODUTO, PR.CD_PRODUTO_ORIGINAL, PR.NO_PRODUTO, PC.QUANTIDADE, PC.QUANTIDADE QTD_ENTREGAR,"
    " PC.QTD_DEVOLUCAO, PC.VL_UNITARIO_ACRESCIMO VL_UNITARIO FROM PECAS_ORCAMENTO PC, PRODUTO PR"
    " WHERE PC.CD_PRODUTO = PR.CD_PRODUTO AND 1 = 2 "};

// A budget's ("Orçamento") or a counter sale's ("Venda Balcão", as the device sends it here) delivery
// state between a head and a tail; any other kind gives no rows.
std::vector<Fragment> Deliveries(Fragment head, Fragment tail) {
  // The kind is taken from vOutrasInformacoes. "Orçamento" uses code vOutrasInformacoes2 and
  // sequence vOutrasInformacoes3. "Venda Balcão" uses code vOutrasInformacoes2 alone. Anything
  // else, "Cotação" included, gets kNoDeliveries. The head must end in "FROM ( " and the tail must
  // close the subquery as YZ.
  return {std::move(head),
          IfEquals("vOutrasInformacoes", "Orçamento", BudgetDeliveries("vOutrasInformacoes2", "vOutrasInformacoes3"),
                   {IfEquals("vOutrasInformacoes", "Venda Balcão", CounterSaleDeliveries("vOutrasInformacoes2"),
                             kNoDeliveries)}),
          std::move(tail)};
}

// The columns both halves of the operator's budgets give alike, from the code to the latest note.
std::vector<Fragment> OperatorBudgetColumns() {
  // Spliced into both budget halves of HISTORICO_PEDIDO_OPERADOR, between " SELECT 'Orçamento'
  // TIPO, " and the NR_NOTA column, so it must keep the trailing comma. VL_DEVOLUCAO adds the
  // value, IPI and ICMS ST of returns of type 'O' for the code and sequence. HISTORICO is the note
  // with the highest CD_HISTORICO_OBS_ORCAMENTO, or 'Sem histórico' when there is none.
  return {
      "        IA.CD_ORCAMENTO CODIGO, ",
      "        IA.CD_SEQUENCIA SEQUENCIA, ",
      "        IA.DT_ORCAMENTO DATA, ",
      "        IA.CD_CLIENTE, ",
      "        NVL(IA.VL_TOTAL_LIQUIDO, 0) VALOR, ",
      "        NVL((SELECT SUM(NVL(D.VL_TOTAL_DEV, 0) + NVL(D.VL_IPI, 0) + ",
      "                       NVL(D.VL_ICMS_SUB, 0)) ",
      "              FROM DEVOLUCAO D ",
      "             WHERE D.CHAVE_ORI = IA.CD_ORCAMENTO ",
      "               AND D.SEQUENCIA_ORI = IA.CD_SEQUENCIA ",
      "               AND D.TIPO = 'O'), ",
      "            0) VL_DEVOLUCAO, ",
      "        NVL(INITCAP(S.DESCRICAO), 'Sem Status') STATUS, ",
      "        (NVL(IA.VL_TOTAL_PECAS, 0) - NVL(IA.VL_TOTAL_DESCONTO, 0)) VL_PRODUTO, ",
      "         ",
      "        (SELECT NVL(SUM(I.VL_TOTAL), 0) ",
      "           FROM LOGISTICA L, ITENS_LOGISTICA I ",
      "          WHERE L.NR_VENDA = IA.CD_ORCAMENTO ",
      "            AND L.CD_LOGISTICA = I.CD_LOGISTICA ",
      "            AND L.TIPO_VENDA = 'O') VL_CONFERIDO, ",
      "        NVL((SELECT OBS ",
      "              FROM HISTORICO_OBS_ORCAMENTO H ",
      "             WHERE H.CD_ORCAMENTO = IA.CD_ORCAMENTO ",
      "               AND CD_HISTORICO_OBS_ORCAMENTO = ",
      "                   (SELECT MAX(CD_HISTORICO_OBS_ORCAMENTO) ",
      "                      FROM HISTORICO_OBS_ORCAMENTO HH ",
      "                     WHERE HH.CD_ORCAMENTO = H.CD_ORCAMENTO)), ",
      "            'Sem histórico') HISTORICO, ",
  };
}

}  // namespace

// Builds a new catalogue on each call and returns it by value, holding six named queries in a
// fixed order.
std::vector<NamedQuery> HistoryQueries() {
  // The queries are collected here in the order they are pushed.
  std::vector<NamedQuery> all;
  // Formats four description lines over RecentDocuments, with vOperador as the operator and
  // vOutrasInformacoes as the client. DESC_LINHA3 shows the invoice and its date only when NR_NOTA
  // is not '0'. DESC_LINHA4 adds the carrier when there is one. These amounts use TO_CHAR with no
  // format mask, unlike the operator query. The tail closes the statement keeping every numbered
  // row, including documents whose value is zero.
  all.push_back(
      {"HISTORICO_PEDIDO_CLIENTE",
       lists::Joined(
           {{" SELECT TIPO||' - '||CODIGO||' - Saldo: R$ '||TO_CHAR(Vl_PRODUTO - VL_CONFERIDO) DESC_LINHA1,         "
             "DATA||' - Total: R$ '||TO_CHAR(VALOR)||' - Dev: R$ '||TO_CHAR(ROUND(VL_DEVOLUCAO ,4)) DESC_LINHA2,       "
             "  CASE WHEN NR_NOTA <> '0' THEN           'NF: '||NR_NOTA||' - '||DATA_NF||' - Status: '||STATUS         "
             "ELSE           'Status: '||STATUS         END DESC_LINHA3,         CASE WHEN NO_TRANSPORTADORA IS NOT "
             "NULL THEN           'Transp: '||NO_TRANSPORTADORA||' - Histórico: '||HISTORICO          ELSE           "
             "'Histórico: '||HISTORICO            END DESC_LINHA4,         CD_CLIENTE,         CODIGO,         TIPO,   "
             "      DATA,         VALOR,         NR_NOTA "},
            RecentDocuments("vOperador", "vOutrasInformacoes"),
            {" WHERE X.LINHA IS NOT NULL) Z"}})});
  // A UNION of five selects. The first two are counter sales without a returned value: one for
  // sales with no invoiced LOGISTICA row, taking the invoice from the sale, and one row per
  // invoiced LOGISTICA record, taking the invoice, carrier and invoice date from that record. The
  // next two treat budgets in the same two ways. The last gives open quotations not turned into a
  // budget. The long first fragment is a run of adjacent string literals, so its odd line splits
  // join into one text. Situation filters the first four selects, while quotations are kept by
  // their own date within the period whatever vOutrasInformacoes2 says. Amounts are formatted with
  // 'FM999G999G990D90'.
  all.push_back(
      {"HISTORICO_PEDIDO_OPERADOR",
       lists::Joined(
           {{
                " SELECT TIPO||' - '||CODIGO||' - Saldo: R$ '||TO_CHAR(Vl_PRODUTO - VL_CONFERIDO, 'FM999G999G990D90') "
                "DESC_LINHA1,         DATA||' - Total: R$ '||TO_CHAR(VALOR, 'FM999G999G990D90')||' - Dev: R$ "
                "'||TO_CHAR(ROUND(VL_DEVOLUCAO, 4),'FM999G999G990D90') DESC_LINHA2,         CASE             WHEN "
                "NR_NOTA "
                "<> '0' THEN 'NF: '||NR_NOTA||' - '||DATA_NF||' - Status: '||STATUS             ELSE 'Status: "
                "'||STATUS     "
                "    END DESC_LINHA3,         CASE             WHEN NO_TRANSPORTADORA IS NOT NULL THEN 'Transp: "
                "'||NO_TRANSPORTADORA||' - Histórico: '||HISTORICO             ELSE 'Histórico: '||HISTORICO         "
                "END "
                "DESC_LINHA4,         CD_CLIENTE,         CODIGO,         TIPO,         DATA,         VALOR,         "
                "NR_NOTA,         STATUS  FROM (  SELECT 'Venda balcão' TIPO,         IA.NR_VENDA CODIGO,         0 "
                "SEQUENCIA,         IA.DATA DATA,         IA.CD_CLIENTE,         NVL(IA.VL_TOTAL_LIQUIDO, 0) VALOR,    "
                "     "
                "NVL((SELECT SUM(NVL(D.VL_TOTAL_DEV, 0) + NVL(D.VL_IPI, 0) +                        NVL(D.VL_ICMS_SUB, "
                "0))  "
                "             FROM DEVOLUCAO D              WHERE D.CHAVE_ORI = IA.NR_VENDA                AND D.TIPO "
                "= "
                "'V'),             0) VL_DEVOLUCAO,         'Sem Status' STATUS,         (NVL(IA.VL_TOTAL_PECAS, 0) - "
                "NVL(IA.VL_TOTAL_DESCONTO, 0)) VL_PRODUTO,                  (SELECT NVL(SUM(I.VL_TOTAL), 0)            "
                "FROM "
                "LOGISTICA L, ITENS_LOGISTICA I           WHERE L.NR_VENDA = IA.NR_VENDA             AND "
                "L.CD_LOGISTICA = "
                "I.CD_LOGISTICA             AND L.TIPO_VENDA = 'V') VL_CONFERIDO,         NVL((SELECT OBS              "
                " "
                "FROM HISTORICO_OBS_VENDA_BALCAO H              WHERE H.NR_VENDA = IA.NR_VENDA                AND "
                "CD_HISTORICO_OBS_VENDA_BALCAO =                    (SELECT MAX(CD_HISTORICO_OBS_VENDA_BALCAO)         "
                "     "
                "         FROM HISTORICO_OBS_VENDA_BALCAO HH                      WHERE HH.NR_VENDA = H.NR_VENDA)),    "
                "     "
                "    'Sem histórico') HISTORICO,         NVL(IA.NR_NOTA, 0) NR_NOTA,         NVL(T.ABREVIADO_MOBILE, "
                "SUBSTR(T.NO_TRANSPORTADORA, 1, 10)) NO_TRANSPORTADORA,         "
                "PCK_FISCAL.F_RETORNA_DATA_NF(IA.NR_VENDA, "
                "0, 'V') DATA_NF    FROM VENDAS_BALCAO               IA,         CLIENTE                     C,        "
                " "
                "TRANSPORTADORA              T   WHERE IA.CD_CLIENTE = C.CD_CLIENTE ",
                Situation("IA.DATA"),
                "    AND NVL(IA.VL_DEVOLUCAO, 0) = 0 ",
                "    AND IA.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+) ",
                "    AND IA.CD_OPERADOR = ",
                Quoted("vOperador"),
                "    AND NVL(IA.AO_CANCELADO, 'N') = 'N' ",
                "    AND IA.NR_VENDA NOT IN (SELECT NR_VENDA ",
                "                              FROM LOGISTICA ",
                "                             WHERE TIPO_VENDA = 'V' ",
                "                               AND NR_VENDA = IA.NR_VENDA ",
                "                               AND NR_NOTA IS NOT NULL) ",
                " UNION ",
                " SELECT 'Venda balcão' TIPO, ",
                "        IA.NR_VENDA CODIGO, ",
                "        0 SEQUENCIA, ",
                "        IA.DATA DATA, ",
                "        IA.CD_CLIENTE, ",
                "        NVL(IA.VL_TOTAL_LIQUIDO, 0) VALOR, ",
                "        NVL((SELECT SUM(NVL(D.VL_TOTAL_DEV, 0) + NVL(D.VL_IPI, 0) + ",
                "                       NVL(D.VL_ICMS_SUB, 0)) ",
                "              FROM DEVOLUCAO D ",
                "             WHERE D.CHAVE_ORI = IA.NR_VENDA ",
                "               AND D.TIPO = 'V'), ",
                "            0) VL_DEVOLUCAO, ",
                "        'Sem Status' STATUS, ",
                "        (NVL(IA.VL_TOTAL_PECAS, 0) - NVL(IA.VL_TOTAL_DESCONTO, 0)) VL_PRODUTO, ",
                "         ",
                "        (SELECT NVL(SUM(I.VL_TOTAL), 0) ",
                "           FROM LOGISTICA L, ITENS_LOGISTICA I ",
                "          WHERE L.NR_VENDA = IA.NR_VENDA ",
                "            AND L.CD_LOGISTICA = I.CD_LOGISTICA ",
                "            AND L.TIPO_VENDA = 'V') VL_CONFERIDO, ",
                "        NVL((SELECT OBS ",
                "              FROM HISTORICO_OBS_VENDA_BALCAO H ",
                "             WHERE H.NR_VENDA = IA.NR_VENDA ",
                "               AND CD_HISTORICO_OBS_VENDA_BALCAO = ",
                "                   (SELECT MAX(CD_HISTORICO_OBS_VENDA_BALCAO) ",
                "                      FROM HISTORICO_OBS_VENDA_BALCAO HH ",
                "                     WHERE HH.NR_VENDA = H.NR_VENDA)), ",
                "            'Sem histórico') HISTORICO, ",
                "        NVL(L.NR_NOTA, 0) NR_NOTA, ",
                "        NVL(T.ABREVIADO_MOBILE, SUBSTR(T.NO_TRANSPORTADORA, 1, 10)) NO_TRANSPORTADORA, ",
                "        PCK_FISCAL.F_RETORNA_DATA_NF(L.CD_LOGISTICA, 0, 'L') DATA_NF ",
                "   FROM VENDAS_BALCAO               IA, ",
                "        CLIENTE                     C, ",
                "        LOGISTICA                   L, ",
                "        TRANSPORTADORA              T ",
                "  WHERE IA.CD_CLIENTE = C.CD_CLIENTE ",
                Situation("IA.DATA"),
                "    AND NVL(IA.VL_DEVOLUCAO, 0) = 0 ",
                "    AND L.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+) ",
                "    AND IA.CD_OPERADOR = ",
                Quoted("vOperador"),
                "    AND NVL(IA.AO_CANCELADO, 'N') = 'N' ",
                "    AND IA.NR_VENDA = L.NR_VENDA ",
                "    AND L.TIPO_VENDA = 'V' ",
                "    AND L.NR_NOTA IS NOT NULL ",
                " UNION ",
                " SELECT 'Orçamento' TIPO, ",
            },
            OperatorBudgetColumns(),
            {
                "        NVL(IA.NR_NOTA, 0) NR_NOTA, ",
                "        NVL(T.ABREVIADO_MOBILE, SUBSTR(T.NO_TRANSPORTADORA, 1, 10)) NO_TRANSPORTADORA, ",
                "        PCK_FISCAL.F_RETORNA_DATA_NF(IA.CD_ORCAMENTO, IA.CD_SEQUENCIA, 'O') DATA_NF ",
                "   FROM ORCAMENTO                   IA, ",
                "        CLIENTE                     C, ",
                "        STATUS                      S, ",
                "        TRANSPORTADORA              T ",
                "  WHERE IA.CD_CLIENTE = C.CD_CLIENTE ",
                Situation("IA.DT_CADASTRO"),
                "    AND IA.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+) ",
                "    AND IA.CD_OPERADOR_REALIZACAO = ",
                Quoted("vOperador"),
                "    AND NVL(IA.AO_CANCELADO, 'N') = 'N' ",
                "    AND IA.CD_ORCAMENTO < 100000000 ",
                "    AND IA.CD_STATUS = S.CD_STATUS(+) ",
                "    AND IA.CD_ORCAMENTO || IA.CD_SEQUENCIA NOT IN ",
                "        (SELECT NR_VENDA || CD_SEQ ",
                "           FROM LOGISTICA ",
                "          WHERE TIPO_VENDA = 'O' ",
                "            AND NR_VENDA = IA.CD_ORCAMENTO ",
                "            AND CD_SEQ = IA.CD_SEQUENCIA ",
                "            AND NR_NOTA IS NOT NULL) ",
                " UNION ",
                " SELECT 'Orçamento' TIPO, ",
            },
            OperatorBudgetColumns(),
            {
                "        NVL(L.NR_NOTA, 0) NR_NOTA, ",
                "        NVL(T.ABREVIADO_MOBILE, SUBSTR(T.NO_TRANSPORTADORA, 1, 10)) NO_TRANSPORTADORA, ",
                "        PCK_FISCAL.F_RETORNA_DATA_NF(L.CD_LOGISTICA, 0, 'L') DATA_NF ",
                "   FROM ORCAMENTO                   IA, ",
                "        CLIENTE                     C, ",
                "        STATUS                      S, ",
                "        LOGISTICA                   L, ",
                "        TRANSPORTADORA              T ",
                "  WHERE IA.CD_CLIENTE = C.CD_CLIENTE ",
                Situation("IA.DT_CADASTRO"),
                "    AND L.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+) ",
                "    AND IA.CD_OPERADOR_REALIZACAO = ",
                Quoted("vOperador"),
                "    AND NVL(IA.AO_CANCELADO, 'N') = 'N' ",
                "    AND IA.CD_ORCAMENTO < 100000000 ",
                "    AND IA.CD_STATUS = S.CD_STATUS(+) ",
                "    AND IA.CD_ORCAMENTO = L.NR_VENDA ",
                "    AND IA.CD_SEQUENCIA = L.CD_SEQ ",
                "    AND L.TIPO_VENDA = 'O' ",
                "    AND L.NR_NOTA IS NOT NULL ",
                " UNION ",
                " SELECT 'Cotação' TIPO, ",
                "        IA.CD_COTACAO CODIGO, ",
                "        0 SEQUENCIA, ",
                "        IA.DT_COTACAO DATA, ",
                "        IA.CD_CLIENTE, ",
                "        NVL(IA.VL_TOTAL_LIQUIDO, 0) VALOR, ",
                "        0 VL_DEVOLUCAO, ",
                "        'Sem Status' STATUS, ",
                "        (NVL(IA.VL_TOTAL_PECAS, 0) - NVL(IA.VL_TOTAL_DESCONTO, 0)) VL_PRODUTO, ",
                "        0 VL_CONFERIDO, ",
                "        NVL((SELECT OBS ",
                "              FROM HISTORICO_OBS_COTACAO H ",
                "             WHERE H.CD_COTACAO = IA.CD_COTACAO ",
                "               AND CD_HISTORICO_OBS_COTACAO = ",
                "                   (SELECT MAX(CD_HISTORICO_OBS_COTACAO) ",
                "                      FROM HISTORICO_OBS_COTACAO HH ",
                "                     WHERE HH.CD_COTACAO = H.CD_COTACAO)), ",
                "            'Sem histórico') HISTORICO, ",
                "        NVL(IA.NR_NOTA, 0) NR_NOTA, ",
                "        NVL(T.ABREVIADO_MOBILE, SUBSTR(T.NO_TRANSPORTADORA, 1, 10)) NO_TRANSPORTADORA, ",
                "        NULL DATA_NF ",
                "   FROM COTACAO                     IA, ",
                "        OPERADOR                    O, ",
                "        CLIENTE                     C, ",
                "        TRANSPORTADORA              T ",
                "  WHERE IA.AOENCERRAMENTO = 'N' ",
                "    AND IA.CD_CLIENTE = C.CD_CLIENTE ",
                "    AND IA.CD_COTACAO < 100000000 ",
                "    AND NVL(IA.CD_ORCAMENTO, 0) = 0 ",
                "    AND IA.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+) ",
                "    AND IA.CD_OPERADOR_REALIZACAO = ",
                Quoted("vOperador"),
                "    AND NVL(IA.AO_CANCELADO, 'N') = 'N' ",
                "    AND TRUNC(IA.DT_COTACAO) >= (SELECT DT_INICIAL FROM PERIODO_COMPETENCIA WHERE TO_DATE(",
                Quoted("vOutrasInformacoes"),
                ", 'DD/MM/RRRR') BETWEEN DT_INICIAL AND DT_FINAL) ",
                "    AND TRUNC(IA.DT_COTACAO) <= (SELECT DT_FINAL FROM PERIODO_COMPETENCIA WHERE TO_DATE(",
                Quoted("vOutrasInformacoes"),
                ", 'DD/MM/RRRR') BETWEEN DT_INICIAL AND DT_FINAL) ",
                "    ) X ",
            }})});
  // Lists the items of one document, with vOutrasInformacoes as the kind, vOutrasInformacoes2 as
  // the code and vOutrasInformacoes3 as the invoice number. CODIGO and TIPO repeat the values that
  // were sent. kNoItems stands in where a kind has no statement, with the columns that X is read
  // for here. DESC_DEVOLVIDO is an empty text when nothing was returned. For example,
  // QTD_DEVOLUCAO 2 gives 'Qtde devolvido: 2'.
  all.push_back(
      {"HISTORICO_PEDIDO_OPERADOR_ITENS",
       lists::Joined(
           {{
                "SELECT 'Código: '||X.CD_PRODUTO DESC_CODIGO,        X.NO_PRODUTO,        'Qtde: '||X.QUANTIDADE||' - "
                "Vl. Unitário R$ '||TO_CHAR(X.VL_UNITARIO, 'FM999G999G990D90') DESC_VALOR,       'Total com impostos - "
                "R$ '||TO_CHAR(X.VL_TOTAL, 'FM999G999G990D90') DESC_VALOR_TOTAL, ",
                Quoted("vOutrasInformacoes2"),
                " CODIGO, ",
                Quoted("vOutrasInformacoes"),
                " TIPO, ",
                "       X.CD_PRODUTO, ",
                "       X.VL_UNITARIO, ",
                "       X.VL_TOTAL, ",
                "       X.QTD_DEVOLUCAO, ",
                "       CASE WHEN X.QTD_DEVOLUCAO > 0 THEN ",
                "         'Qtde devolvido: '||X.QTD_DEVOLUCAO ",
                "       ELSE ",
                "         '' ",
                "       END DESC_DEVOLVIDO ",
                " FROM ( ",
            },
            DocumentItems("vOutrasInformacoes", "vOutrasInformacoes2", "vOutrasInformacoes3", kNoItems),
            {") X"}})});
  // Keeps the delivery rows with a returned quantity and shows that returned quantity in
  // DESC_VALOR.
  all.push_back({"HISTORICO_PEDIDO_OPERADOR_ITENS_DEVOLVIDO",
                 Deliveries(" SELECT YZ.NO_PRODUTO,         'Código: '||YZ.CD_PRODUTO DESC_CODIGO,         'Qtde: "
                            "'||YZ.QTD_DEVOLUCAO||' - Vl. Unitário R$ '||TO_CHAR(YZ.VL_UNITARIO, 'FM999G999G990D90') "
                            "DESC_VALOR,         YZ.CD_PRODUTO_ORIGINAL,         YZ.QUANTIDADE  FROM ( ",
                            " ) YZ WHERE YZ.QTD_DEVOLUCAO > 0 ")});
  // Same shape as the query above, but keeps the rows that still have something to deliver and
  // shows QTD_ENTREGAR.
  all.push_back({"HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE",
                 Deliveries(" SELECT YZ.NO_PRODUTO,         'Código: '||YZ.CD_PRODUTO DESC_CODIGO,         'Qtde: "
                            "'||YZ.QTD_ENTREGAR||' - Vl. Unitário R$ '||TO_CHAR(YZ.VL_UNITARIO, 'FM999G999G990D90') "
                            "DESC_VALOR,         YZ.CD_PRODUTO_ORIGINAL,         YZ.QUANTIDADE  FROM ( ",
                            " ) YZ WHERE YZ.QTD_ENTREGAR > 0 ")});
  // The inner select adds up the quotation's non-rejected items, using VL_INFO_AGENCIAMENTO as the
  // unit value when it is not zero and VL_UNITARIO otherwise. Amounts are rounded with
  // PCK_UTILITARIOS.F_ROUND_ABNT(..., 2, 'S'). For composed products (TIPO_COMPOSICAO 'C'), ICMS
  // ST, IPI and the ZF amounts come from their ITENS_VENDA_COMPOSTO rows of type 'COT'. A ZF
  // amount counts only when the item's AO_*_ZF flag is 'S'. Freight is taken as MAX because the
  // quotation row repeats for each item.
  all.push_back(
      {"IMPOSTO_PEDIDO_COTACAO",
       {
           " SELECT         (PECAS_ACRES +        NVL((SELECT SUM(SC.VL_TOTAL - SC.VL_DESCONTO) FROM SERVICOS_COTACAO "
           "SC WHERE SC.CD_COTACAO = ",
           Quoted("vOutrasInformacoes"),
           "            AND SC.ITEM_REJEITADO = 'N'),0) + ",
           "       VL_FRETE + ",
           "       VL_ICMS_SUB + ",
           "       VL_IPI - ",
           "       VL_ICMS_ZF - ",
           "       VL_PIS_ZF - ",
           "       VL_COFINS_ZF) VL_TOTAL, ",
           "       VL_IPI, ",
           "       VL_ICMS_SUB ",
           " FROM       ",
           " (SELECT ",
           "       "
           "PCK_UTILITARIOS.F_ROUND_ABNT(SUM(PCK_UTILITARIOS.F_ROUND_ABNT((DECODE(NVL(PC.VL_INFO_AGENCIAMENTO,0),0,",
           "                       NVL(PC.VL_UNITARIO,0),NVL(PC.VL_INFO_AGENCIAMENTO,0)) * "
           "NVL(PC.QUANTIDADE,0)),2,'S') - PCK_UTILITARIOS.F_ROUND_ABNT(NVL(PC.VL_DESCONTO,0),2,'S')),2,'S')  PECAS, ",
           "       "
           "PCK_UTILITARIOS.F_ROUND_ABNT(SUM(PCK_UTILITARIOS.F_ROUND_ABNT((DECODE(NVL(PC.VL_INFO_AGENCIAMENTO,0),0,NVL("
           "PC.VL_UNITARIO,0),NVL(PC.VL_INFO_AGENCIAMENTO,0)) * NVL(PC.QUANTIDADE,0)) + ",
           "                       NVL(PC.VL_ACRESCIMO,0),2,'S') - "
           "PCK_UTILITARIOS.F_ROUND_ABNT(NVL(PC.VL_DESCONTO,0),2,'S')),2,'S')  PECAS_ACRES, ",
           "       "
           "PCK_UTILITARIOS.F_ROUND_ABNT(SUM(PCK_UTILITARIOS.F_ROUND_ABNT(DECODE(NVL(PC.VL_INFO_AGENCIAMENTO,0),0,NVL("
           "PC.VL_UNITARIO,0),NVL(PC.VL_INFO_AGENCIAMENTO,0)) * NVL(PC.QUANTIDADE,0),2,'S')),2,'S') PECAS_BRUTO, ",
           "       PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(PC.VL_DESCONTO,0)),2,'S') DESCONTO, ",
           "       PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(PC.VL_AGENCIAMENTO,0)),2,'S') AGENCIAMENTO, ",
           "       PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(PC.VL_ACRESCIMO,0)),2,'S') VL_ACRESCIMO, ",
           "       SUM(NVL(PESO_TOTAL,0)) PESO, ",
           "       PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(CASE WHEN PT.TIPO_COMPOSICAO <> 'C' THEN ",
           "                          NVL(PC.VL_ICMS_SUB,0) ",
           "                     ELSE ",
           "                          ( ",
           "                           SELECT PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(I.VL_ICMS_SUB,0)),2,'S') ",
           "                           FROM   ITENS_VENDA_COMPOSTO I ",
           "                           WHERE  I.TIPO_VENDA         =  'COT' ",
           "                           AND    I.NREG_PECAS         =  PC.NREG ",
           "                           ) ",
           "                     END,0)),2,'S') VL_ICMS_SUB, ",
           "       PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(CASE WHEN PT.TIPO_COMPOSICAO <> 'C' THEN ",
           "                          NVL(PC.VL_IPI,0) ",
           "                     ELSE ",
           "                          ( ",
           "                           SELECT PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(I.VL_IPI,0)),2,'S') ",
           "                           FROM   ITENS_VENDA_COMPOSTO I ",
           "                           WHERE  I.TIPO_VENDA         =  'COT' ",
           "                           AND    I.NREG_PECAS         =  PC.NREG ",
           "                           ) ",
           "                     END,0)),2,'S') VL_IPI, ",
           "       PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(CASE WHEN PT.TIPO_COMPOSICAO <> 'C' THEN ",
           "                          CASE WHEN PC.AO_ICMS_ZF = 'S' THEN ",
           "                           NVL(PC.VL_ICMS,0) ",
           "                          ELSE ",
           "                           0 ",
           "                          END ",
           "                     ELSE ",
           "                          CASE WHEN PC.AO_ICMS_ZF = 'S' THEN ",
           "                            ( ",
           "                            SELECT PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(I.VL_ICMS,0)),2,'S') ",
           "                            FROM   ITENS_VENDA_COMPOSTO I ",
           "                            WHERE  I.TIPO_VENDA         =  'COT' ",
           "                            AND    I.NREG_PECAS         =  PC.NREG ",
           "                            ) ",
           "                           ELSE ",
           "                            0 ",
           "                           END ",
           "                     END,0)),2,'S') VL_ICMS_ZF, ",
           "       PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(CASE WHEN PT.TIPO_COMPOSICAO <> 'C' THEN ",
           "                          CASE WHEN PC.AO_PIS_ZF = 'S' THEN ",
           "                           NVL(PC.VL_PIS,0) ",
           "                          ELSE ",
           "                           0 ",
           "                          END ",
           "                     ELSE ",
           "                          CASE WHEN PC.AO_PIS_ZF = 'S' THEN ",
           "                            ( ",
           "                            SELECT PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(I.VL_PIS,0)),2,'S') ",
           "                            FROM   ITENS_VENDA_COMPOSTO I ",
           "                            WHERE  I.TIPO_VENDA         =  'COT' ",
           "                            AND    I.NREG_PECAS         =  PC.NREG ",
           "                            ) ",
           "                           ELSE ",
           "                            0 ",
           "                           END ",
           "                     END,0)),2,'S') VL_PIS_ZF, ",
           "       PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(CASE WHEN PT.TIPO_COMPOSICAO <> 'C' THEN ",
           "                          CASE WHEN PC.AO_COFINS_ZF = 'S' THEN ",
           "                           NVL(PC.VL_COFINS,0) ",
           "                          ELSE ",
           "                           0 ",
           "                          END ",
           "                     ELSE ",
           "                          CASE WHEN PC.AO_COFINS_ZF = 'S' THEN ",
           "                            ( ",
           "                            SELECT PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(I.VL_COFINS,0)),2,'S') ",
           "                            FROM   ITENS_VENDA_COMPOSTO I ",
           "                            WHERE  I.TIPO_VENDA         =  'COT' ",
           "                            AND    I.NREG_PECAS         =  PC.NREG ",
           "                            ) ",
           "                           ELSE ",
           "                            0 ",
           "                           END ",
           "                     END,0)),2,'S') VL_COFINS_ZF, ",
           "       MAX(C.VL_FRETE) VL_FRETE ",
           " FROM  PECAS_COTACAO PC, ",
           "       PRODUTO       PT, ",
           "       COTACAO       C ",
           " WHERE PC.CD_COTACAO       = ",
           Quoted("vOutrasInformacoes"),
           " AND   C.CD_COTACAO        = PC.CD_COTACAO ",
           " AND   PC.ITEM_REJEITADO   = 'N' ",
           " AND   PC.CD_PRODUTO       = PT.CD_PRODUTO) ",
       }});
  // Returns the six queries in the order pushed: client history, operator history, the items of
  // one document, returned items, items still to deliver, and a quotation's total with taxes.
  return all;
}

}  // namespace history
