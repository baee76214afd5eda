// The named statements of the frame itself: collection schedules, inventories, the device's own
// statements, a restaurant table's or bill's consumption, the cover charge and the services a
// technician may record time on. Fragments exactly as the ERP's statements are written.
#include "queries/catalogue.h"

#include <algorithm>
#include <mutex>

namespace queries {
namespace {

// What CONSUMO_COMANDA and CONSUMO_COMANDA_TOTAL share after their first piece: the open launches of
// a table (the restaurant works per table when AO_TIPO_CONTROLE_RESTAURANTE is "M") or of an open
// bill, deleted items left out.
std::vector<Fragment> Consumo(Fragment head, std::vector<Fragment> tail) {
  // Builds, in this order, the caller's select list, a subquery X over the launches and the
  // caller's tail. VL_UNITARIO is the sale price plus the sum of the product's positive
  // complements, rounded by PCK_UTILITARIOS.F_ROUND_ABNT. VL_TOTAL is the quantity times that
  // rounded price, and a courtesy item is 0 in both and shows 'Sim'. Example: price 10,
  // complements 2.5 and -1, quantity 3 gives 12.5 and 37.5. The item join carries L.DT_FECHAMENTO
  // IS NULL, and the inner join to PRODUTO then drops launches left without items. Each
  // WhenParameter branch ends in a WHERE condition, which the final AND extends.
  std::vector<Fragment> fragments{
      std::move(head),
      " FROM ( ",
      " SELECT P.NO_PRODUTO, ",
      "        CASE ",
      "          WHEN I.AO_CORTESIA = 'S' THEN ",
      "           0 ",
      "          ELSE ",
      "           PCK_UTILITARIOS.F_ROUND_ABNT(P.VL_VENDA + NVL((SELECT SUM(PC.VALOR) ",
      "                                                           FROM PRODUTO_COMPLEMENTO PC ",
      "                                                          WHERE PC.CD_PRODUTO = ",
      "                                                                P.CD_PRODUTO ",
      "                                                            AND PC.VALOR > 0), ",
      "                                                         0), ",
      "                                        2, ",
      "                                        'S') ",
      "        END VL_UNITARIO, ",
      "        I.QUANTIDADE, ",
      "        CASE ",
      "          WHEN I.AO_CORTESIA = 'S' THEN ",
      "           0 ",
      "          ELSE ",
      "           I.QUANTIDADE * ",
      "           PCK_UTILITARIOS.F_ROUND_ABNT((P.VL_VENDA + NVL((SELECT SUM(PC.VALOR) ",
      "                                                            FROM PRODUTO_COMPLEMENTO PC ",
      "                                                           WHERE PC.CD_PRODUTO = ",
      "                                                                 P.CD_PRODUTO ",
      "                                                             AND PC.VALOR > 0), ",
      "                                                          0)), ",
      "                                        2, ",
      "                                        'S') ",
      "        END VL_TOTAL, ",
      "        CASE ",
      "          WHEN AO_CORTESIA = 'S' THEN ",
      "           'Sim' ",
      "          ELSE ",
      "           'Não' ",
      "        END AS AO_CORTESIA, ",
      "        I.DT_LANCAMENTO ",
      "   FROM LANCAMENTO_REST L ",
      "   LEFT JOIN ITENS_LANCAMENTO_REST I ",
      "     ON (L.CD_LANCAMENTO_REST = I.CD_LANCAMENTO_REST AND ",
      "        L.DT_FECHAMENTO IS NULL) ",
      "   JOIN PRODUTO P ",
      "     ON (I.CD_PRODUTO = P.CD_PRODUTO) ",
      "   JOIN OPERADOR O ",
      "     ON (O.CD_OPERADOR = I.CD_OPERADOR) ",
      "   LEFT JOIN UNIDADES U ",
      "     ON (P.UNIDADE_ESTOQUE = U.CD_UNIDADE) ",
      WhenParameter("AO_TIPO_CONTROLE_RESTAURANTE", "M", {" WHERE L.CD_LOCAL_REST = ", Quoted("vOutrasInformacoes")},
                    {" JOIN COMANDA D ON (D.CD_COMANDA = L.CD_COMANDA AND D.DT_ENCERRAMENTO IS NULL)",
                     " WHERE D.NR_COMANDA = ", Quoted("vOutrasInformacoes")}),
      " AND CD_OPERADOR_EXCLUSAO IS NULL) X "};
  // The tail goes after the closing ') X ', so it can only refer to X's columns. CONSUMO_COMANDA
  // passes its ORDER BY, and CONSUMO_COMANDA_TOTAL passes none, leaving one aggregate row.
  for (Fragment& fragment : tail) fragments.push_back(std::move(fragment));
  return fragments;
}

}  // namespace

// Each entry pairs a catalogue name with its statement's fragments, most of them a single fixed
// string. The others mix fixed text with Quoted, WhenParameter and QuotedParameter fragments
// naming vOperador, vOutrasInformacoes, vOutrasInformacoes2 or a parameter key.
// PESQUISA_CAMPO_DINAMICO_VENDA has no fixed text at all: its statement is only the Unchanged
// vOutrasInformacoes fragment.
std::vector<NamedQuery> GeneralQueries() {
  // Entries keep this order in the catalogue. APROPRIACAO_SERVICO_ONLINE lists the services of
  // quotation vOutrasInformacoes that vOperador is linked to through SERVICO_OPERADOR, on
  // quotations not closed or cancelled and having a client, leaving out services this operator's
  // record marks closed. Each row tells whether another operator or the same one already has a
  // record, and shows hours raw or through F_FULLTIMETOSTR_TRIM depending on AO_UTILIZA_HR_FRAC.
  // With TRABALHA_APROPRIACAO_STATUS at 'S' the approval conditions in the WhenParameter block
  // also apply. APROPRIACAO_SERVICO_ONLINE_EQUIPAMENTO unites serial-numbered items of client
  // vOutrasInformacoes on quotation vOutrasInformacoes2 with that quotation's telephony equipment,
  // returning one row.
  return {
      {"AGENDA_RESIDUO", {"SELECT * FROM V_AGENDAMENTO_MOBILE WHERE TIPO = 'S' "}},
      {"AGENDA_RECICLADO", {"SELECT * FROM V_AGENDAMENTO_MOBILE WHERE TIPO = 'R' "}},
      {"INVENTARIO",
       {" SELECT I.NR_INVENTARIO,          I.DT_INVENTARIO,          I.CD_ESTOQUE,          E.DESCRICAO,          "
        "'Inventário: '||NR_INVENTARIO LINHA1,          'Estoque: '||DESCRICAO LINHA2,          'Data: "
        "'||DT_INVENTARIO LINHA3    FROM INVENTARIO_ESTOQUE I INNER JOIN ESTOQUE E ON I.CD_ESTOQUE = E.CD_ESTOQUE   "
        "WHERE I.DT_ENCERRAMENTO IS NULL     AND I.DT_CANCELAMENTO IS NULL     AND I.STATUS = 'A'     AND (SELECT "
        "COUNT(*) FROM ITENS_INVENTARIO_ESTOQUE II WHERE I.NR_INVENTARIO = II.NR_INVENTARIO) > 0  ORDER BY "
        "I.NR_INVENTARIO "}},
      {"ITENS_INVENTARIO",
       {" SELECT CASE WHEN P.CD_PRODUTO_ORIGINAL IS NULL THEN           P.CD_PRODUTO         ELSE           "
        "P.CD_PRODUTO||' / '||P.CD_PRODUTO_ORIGINAL         END LINHA1,         I.NREG,         I.NR_INVENTARIO,       "
        "  P.CD_PRODUTO,         P.CD_PRODUTO_ORIGINAL,         P.NO_PRODUTO DESCRICAO,         NVL(I.QTD_CONTADA, 0) "
        "QTD_CONFERIDA,         PP.DS_PLANO_CONTAS DSPLANO_CONTAS,         "
        "SUBSTR(PCK_VENDA.F_PRODUTO_ENDERECO_EMPRESA(P.CD_PRODUTO, IE.CD_ESTOQUE), 1,25) DSENDERECO,         "
        "G.DS_GRUPO DSGRUPO,         PCK_MOBILE.F_RETORNA_FABRICANTE(P.CD_PRODUTO) DSFABRICANTE   FROM "
        "ITENS_INVENTARIO_ESTOQUE I INNER JOIN PRODUTO P ON I.CD_PRODUTO = P.CD_PRODUTO                                "
        "   INNER JOIN PLANO_CONTAS_PRODUTO PP ON P.CD_PLANO_CONTAS_PRODUTO = PP.CD_PLANO_CONTAS_PRODUTO               "
        "                    INNER JOIN GRUPO G ON P.CD_GRUPO = G.CD_GRUPO                                   INNER "
        "JOIN INVENTARIO_ESTOQUE IE ON IE.NR_INVENTARIO = I.NR_INVENTARIO  WHERE I.NR_INVENTARIO IS NOT NULL "}},
      {"PESQUISA_CAMPO_DINAMICO_VENDA", {Unchanged("vOutrasInformacoes")}},
      {"CONSUMO_COMANDA",
       Consumo(" SELECT INITCAP(X.NO_PRODUTO) PRODUTO,         CASE           WHEN X.AO_CORTESIA = 'Não' THEN          "
               "  'R$ ' || TO_CHAR(X.VL_UNITARIO, 'FM999G999G990D90') || ' x ' ||X.QUANTIDADE || ' = R$ ' "
               "||TO_CHAR(X.VL_TOTAL, 'FM999G999G990D90')           ELSE            'Qtde: ' || X.QUANTIDADE || ' - "
               "Cortesia'         END TOTAL,         X.DT_LANCAMENTO ",
               {" ORDER BY X.DT_LANCAMENTO DESC"})},
      {"CONSUMO_COMANDA_TOTAL",
       Consumo("SELECT 'Total: R$ '||TO_CHAR(SUM(X.VL_TOTAL), 'FM999G999G990D90') TOTAL ", {})},
      {"PARAMETRO_VL_COUVERT",
       {"SELECT 'R$'||TO_CHAR(VALOR, 'FM999G999G990D90') VALOR FROM PARAMETRO WHERE CHAVE = 'VL_COUVERT'"}},
      {"APROPRIACAO_SERVICO_ONLINE",
       {" SELECT *  FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT SO.NREG,         SO.CD_COTACAO,        "
        "SO.CD_SEQUENCIA,        SO.CD_SERVICO,        S.DS_SERVICO,        O.CD_CLIENTE,        NVL(TRIM(C.APELIDO), "
        "C.NO_CLIENTE||' '||C.SOBRENOME) NOME_CLIENTE,        S.CD_INDICE,        I.DS_INDICE,        SO.QTD_HORAS,    "
        "    SUBSTR(DECODE(F_VERIFICA_PARAMETRO('AO_UTILIZA_HR_FRAC'), 'S', TO_CHAR(SO.QTD_HORAS), "
        "F_FULLTIMETOSTR_TRIM(SO.QTD_HORAS)), 1, 8) QTD_HORAS_TRATADA,        NVL(SO.OBSERVACAO, O.OBSERVACAO) "
        "OBSERVACAO,        O.PLACA,        NVL((SELECT AO.AO_ENCERRADO            FROM APRO_SERV_ORC AO           "
        "WHERE AO.CD_OPERADOR = ",
        Quoted("vOperador"),
        "            AND AO.NREG = SO.NREG ",
        "            AND TIPO = 'S'),'N') SERVICO_ENCERRADO, ",
        "        CASE WHEN (SELECT COUNT(*) ",
        "           FROM APRO_SERV_ORC AO ",
        "          WHERE AO.CD_OPERADOR <> ",
        Quoted("vOperador"),
        "            AND AO.NREG = SO.NREG ",
        "            AND TIPO = 'S') = 0 THEN 'N' ELSE 'S' END APROPRIADO_OUTRO_OPERADOR, ",
        "        CASE WHEN (SELECT COUNT(*) ",
        "           FROM APRO_SERV_ORC AO ",
        "          WHERE AO.CD_OPERADOR = ",
        Quoted("vOperador"),
        "            AND AO.NREG = SO.NREG ",
        "            AND TIPO = 'S') = 0 THEN 'N' ELSE 'S' END APROPRIADO_MESMO_OPERADOR, ",
        "        NVL(TO_CHAR(SO.DT_PREVISAO,'DD/MM/YYYY'), O.PREVISAO_ENTREGA||' "
        "'||TO_CHAR(O.HORARIO_ENTREGA,'HH24:MI:SS')) DATA_PREVISAO ",
        "   FROM SERVICOS_COTACAO_NEW SO INNER JOIN COTACAO_NEW O ON SO.CD_COTACAO = O.CD_COTACAO",
        "                                INNER JOIN CLIENTE C ON O.CD_CLIENTE = C.CD_CLIENTE",
        "                                INNER JOIN SERVICO S ON SO.CD_SERVICO = S.CD_SERVICO",
        "                                INNER JOIN INDICE I ON S.CD_INDICE = I.CD_INDICE",
        "                                INNER JOIN SERVICO_OPERADOR SSO ON SO.CD_SERVICO = ",
        " SSO.CD_SERVICO AND SSO.CD_OPERADOR = ",
        Quoted("vOperador"),
        "  WHERE O.AOENCERRAMENTO <> 'S'",
        "    AND O.CD_COTACAO = ",
        Quoted("vOutrasInformacoes"),
        WhenParameter("TRABALHA_APROPRIACAO_STATUS", "S",
                      {" AND ((S.AO_MUDA_STATUS_CONTROLE = 'S') AND (O.APROVADA_REPROVADA_POR IS NOT NULL) OR "
                       "S.AO_MUDA_STATUS_CONTROLE = 'N') ",
                       "                AND ((",
                       "                        (EXISTS  (SELECT SN.CD_STATUS_COTACAO_NEW ",
                       "                                    FROM STATUS_COTACAO_NEW SN ",
                       "                                   WHERE SN.CD_STATUS = ",
                       QuotedParameter("PAR_APROVADO_COT"),
                       "                                     AND SN.CD_COTACAO = O.CD_COTACAO)) OR ",
                       "                        (EXISTS  (SELECT AO.NREG",
                       "                                        FROM APRO_SERV_ORC AO",
                       "                                       WHERE AO.CD_OPERADOR  = ",
                       Quoted("vOperador"),
                       "                                         AND AO.NREG         = SO.NREG",
                       "                                         AND AO.AO_ENCERRADO = 'N'",
                       "                                         AND TIPO            = 'S')))",
                       "                    OR ( ",
                       "                        NVL(S.AO_MUDA_STATUS_CONTROLE,'N') = 'N' ",
                       "                        AND",
                       "                        (NOT EXISTS (SELECT AO.NREG",
                       "                                            FROM APRO_SERV_ORC AO",
                       "                                           WHERE AO.NREG         = SO.NREG",
                       "                                             AND TIPO            = 'S'",
                       "                                         )",
                       "                        )",
                       "                        ))"}),
        " AND O.AO_CANCELADO <> 'S'",
        " ORDER BY 1) X ",
        " WHERE X.CD_CLIENTE IS NOT NULL AND X.SERVICO_ENCERRADO = 'N') Z"}},
      {"APROPRIACAO_SERVICO_ONLINE_EQUIPAMENTO",
       {" SELECT * FROM(  SELECT 0 SEQUENCIA,         'Patrimônio' DESC_TIPO,         'P' TIPO,         "
        "N.CD_NUMERO_SERIE,         MAR.DS_MARCA,         M.DS_MODELO,         I.DEFEITO,         I.DETALHE,         "
        "N.NREG,         TO_CHAR(I.CD_ITENS_NUMERO_SERIE) CD_ITENS_NUMERO_SERIE    FROM SERVICOS_INFORMADO_COTACAO_NEW "
        "N,         ITENS_NUMERO_SERIE             I,         MODELOS                        M,         MARCAS         "
        "                MAR   WHERE N.CD_CLIENTE = ",
        Quoted("vOutrasInformacoes"),
        "    AND I.CD_COTACAO = ",
        Quoted("vOutrasInformacoes2"),
        "    AND N.NREG = I.CD_SERV_INFO_COT_NEW ",
        "    AND N.CD_MODELO = M.CD_MODELO(+) ",
        "    AND N.CD_MARCA = MAR.CD_MARCA(+) ",
        " UNION ",
        " SELECT 1 SEQUENCIA, ",
        "        'Equipamento' DESC_TIPO, ",
        "        'E' TIPO, ",
        "        NULL CD_NUMERO_SERIE, ",
        "        T.MARCA DS_MARCA, ",
        "        T.MODELO DS_MODELO, ",
        "        'Não informado' DEFEITO, ",
        "        NULL DETALHE, ",
        "        T.NREG, ",
        "        'Não informado' CD_ITENS_NUMERO_SERIE ",
        "   FROM COTACAO_NEW_TELEFONIA C, TELEFONIA T ",
        "  WHERE C.CD_COTACAO = ",
        Quoted("vOutrasInformacoes2"),
        "    AND C.NREG_TELEFONIA = T.NREG) ",
        " WHERE ROWNUM = 1 ",
        " ORDER BY SEQUENCIA "}},
  };
}

}  // namespace queries

namespace queries {
namespace {

// The frame's own groups, then the groups domains add as they register.
struct CatalogueEntries {
  // Every statement of the catalogue: the frame's groups first, then each domain group in the
  // order AddNamedQueries first received it. Catalogue() hands out a reference to this vector.
  std::vector<NamedQuery> entries;
  // The groups AddNamedQueries has already appended, compared with ==, so calling it again with
  // the same group adds nothing.
  std::vector<NamedQueryGroup> added;
  // Held by AddNamedQueries across both the check of added and the appends, so two threads adding
  // the same group cannot both pass the check.
  std::mutex adding;
};

// Calls group once and moves each returned query to the end of entries. Names already present are
// not checked, so a repeated name appears twice.
void AddGroup(std::vector<NamedQuery>& entries, NamedQueryGroup group) {
  for (NamedQuery& query : group()) entries.push_back(std::move(query));
}

// The two statics are built once, on the first call from any thread, as the language guarantees
// for function-local statics. catalogue is built first, then filled, whose lambda fills it with
// the frame's groups. Because AddNamedQueries reaches the catalogue only through here, the frame's
// entries always precede any domain's.
CatalogueEntries& Entries() {
  static CatalogueEntries catalogue;
  static const bool filled = [] {
    // GeneralQueries goes before DashboardQueries, which fixes their order in entries. Neither is
    // recorded in added, so passing either to AddNamedQueries would append its queries a second
    // time.
    for (NamedQueryGroup group : {GeneralQueries, DashboardQueries}) AddGroup(catalogue.entries, group);
    return true;
  }();
  // Only filled's initialization matters; the cast keeps an unused-variable warning away.
  static_cast<void>(filled);
  return catalogue;
}

}  // namespace

// The first call fills the frame's groups. The returned vector is the static one, so later
// AddNamedQueries calls grow it in place, and iterators or element references taken before such a
// call may no longer be valid.
const std::vector<NamedQuery>& Catalogue() { return Entries().entries; }

void AddNamedQueries(NamedQueryGroup group) {
  CatalogueEntries& catalogue = Entries();
  const std::lock_guard lock(catalogue.adding);
  // A group already added returns here before it is called, so a domain that registers twice
  // appends its queries only once.
  if (std::find(catalogue.added.begin(), catalogue.added.end(), group) != catalogue.added.end()) return;
  catalogue.added.push_back(group);
  AddGroup(catalogue.entries, group);
}

}  // namespace queries
