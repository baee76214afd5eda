// The shipping check's lists: the open service controls that hold delivered lines of active,
// serial-controlled products with serial numbers in stock, those lines, and the serial numbers in
// stock (not rental items) of the products of such lines.
#include <string>

#include "db/query.h"
#include "transfer/schema.h"
#include "warehouse/warehouse_methods.h"

namespace warehouse {

// Service controls, one row each: GROUP BY folds the join's one row per qualifying line into one
// row per control. Controls that are closed or cancelled are left out, and so are rejected lines.
// A product must be active, serial-controlled and have at least one active serial number. The body
// starts at FROM, and LINHA numbers the rows of the inner select.
const lists::PagedList& CotacaoNewList() {
  using namespace transfer::TCotacao_new;
  // Built once as a function-local static, so later calls return the same object, whose address
  // RegisterWarehouseMethods keeps. The designated initializers must follow the order in which
  // lists::PagedList declares its members.
  static const lists::PagedList list{
      .listClass = transfer::TListaCotacao_new::Class,
      .body =
          {
              " FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT C.CD_COTACAO, ",
              "        C.DT_COTACAO, ",
              "        C.CD_CLIENTE, ",
              "        CLI.NO_CLIENTE||' '||CLI.SOBRENOME RAZAO_SOCIAL, ",
              "        CLI.APELIDO, ",
              "        C.OBSERVACAO ",
              " FROM COTACAO_NEW C INNER JOIN PECAS_COTACAO_NEW P ON C.CD_COTACAO = P.CD_COTACAO ",
              "                    INNER JOIN PRODUTO PR ON P.CD_PRODUTO = PR.CD_PRODUTO ",
              "                    INNER JOIN CLIENTE CLI ON C.CD_CLIENTE = CLI.CD_CLIENTE ",
              " WHERE C.AOENCERRAMENTO = 'N' ",
              " AND C.AO_CANCELADO = 'N' ",
              " AND P.ITEM_REJEITADO = 'N' ",
              " AND NVL(PR.ATIVO,'N') = 'S' ",
              " AND NVL(PR.AO_CONTROLA_NUMERO_DE_SERIE,'N') = 'S' ",
              " AND (SELECT COUNT(*) FROM NUMERO_DE_SERIE NS WHERE NS.CD_PRODUTO = PR.CD_PRODUTO AND ATIVO = 'S') > 0 ",
              " GROUP BY C.CD_COTACAO, ",
              "        C.DT_COTACAO, ",
              "        C.CD_CLIENTE, ",
              "        CLI.NO_CLIENTE||' '||CLI.SOBRENOME, ",
              "        CLI.APELIDO, ",
              "        C.OBSERVACAO ",
              " ) X ",
          },
      .keyFilter = lists::KeyFilter("CD_COTACAO"),
      .fields = {{"CD_COTACAO", FCd_Cotacao},
                 {"DT_COTACAO", FData},
                 {"CD_CLIENTE", FCd_Cliente},
                 {"RAZAO_SOCIAL", FRazao_Social},
                 {"APELIDO", FNome_Fantasia},
                 {"OBSERVACAO", FObservacao}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber controle de serviço. Total: ",
              .rowLine =
                  [](const db::Query& query, std::size_t row) {
                    // One log line per row, naming the control by its CD_COTACAO text.
                    return "Obtendo Controle de serviço " + query.row(row).Text("CD_COTACAO") + " para conferências";
                  },
              .closing = "Controle de serviço - Processo Finalizado."},
  };
  return list;
}

// The lines themselves, one row per line with no GROUP BY, so a control with three qualifying
// lines gives three rows. The filters match the control list's, but there is no join to CLIENTE.
// PESO goes through NVL, so a line with no PESO_TOTAL arrives with 0.
const lists::PagedList& ProdutosCotacaoNewList() {
  using namespace transfer::TProdutos_Cotacao_new;
  // The key column is CD_COTACAO, the same as in the control list. NREG and CD_SEQUENCIA are the
  // columns by which the shipping upload later finds the line and its destination sequence.
  static const lists::PagedList list{
      .listClass = transfer::TListaProdutos_Cotacao_new::Class,
      .body =
          {
              " FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT C.CD_COTACAO, ",
              "        PR.CD_PRODUTO, ",
              "        PR.NO_PRODUTO, ",
              "        P.QUANTIDADE, ",
              "        NVL(P.PESO_TOTAL,0) PESO, ",
              "        P.NREG, ",
              "        P.CD_SEQUENCIA ",
              " FROM COTACAO_NEW C INNER JOIN PECAS_COTACAO_NEW P ON C.CD_COTACAO = P.CD_COTACAO ",
              "                    INNER JOIN PRODUTO PR ON P.CD_PRODUTO = PR.CD_PRODUTO ",
              " WHERE C.AOENCERRAMENTO = 'N' ",
              " AND C.AO_CANCELADO = 'N' ",
              " AND P.ITEM_REJEITADO = 'N' ",
              " AND NVL(PR.ATIVO,'N') = 'S' ",
              " AND (SELECT COUNT(*) FROM NUMERO_DE_SERIE NS WHERE NS.CD_PRODUTO = PR.CD_PRODUTO AND ATIVO = 'S') > 0 ",
              " AND NVL(PR.AO_CONTROLA_NUMERO_DE_SERIE,'N') = 'S' ",
              " ) X ",
          },
      .keyFilter = lists::KeyFilter("CD_COTACAO"),
      .fields = {{"CD_COTACAO", FCd_Cotacao},
                 {"CD_PRODUTO", FCd_Produto},
                 {"NO_PRODUTO", FNo_Produto},
                 {"PESO", FPeso},
                 {"QUANTIDADE", FQuantidade},
                 {"NREG", FNreg},
                 {"CD_SEQUENCIA", FSequencia}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber produtos. Total: ",
              .rowLine =
                  [](const db::Query& query, std::size_t row) {
                    // Here the row is named by product name rather than by code.
                    return "Obtendo Produto " + query.row(row).Text("NO_PRODUTO") +
                           " do Controle de serviço para conferências";
                  },
              .closing = "Produtos do Controle de serviço - Processo Finalizado."},
  };
  return list;
}

// Serial numbers that are active and are not rental items. Because of NVL, a null ITEM_LOCACAO
// counts as 'N'. The product must appear on some open, uncancelled, unrejected line of a
// serial-controlled product. Unlike the two lists above, this one does not check PR.ATIVO, and it
// does not narrow rows by company or stock place; the shipping upload checks ID and CD_ESTOQUE
// when a number comes back.
const lists::PagedList& NrSerieCotacaoNewList() {
  using namespace transfer::TNrSerie_Cotacao_new;
  // The key column is CD_NUMERO_SERIE, not the control, so the rows are not split per service
  // control.
  static const lists::PagedList list{
      .listClass = transfer::TListaNrSerie_Cotacao_new::Class,
      .body =
          {
              " FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT N.CD_NUMERO_SERIE, ",
              "        N.CD_NUMERO_SERIE_FOR, ",
              "        N.CD_PRODUTO, ",
              "        N.PESO ",
              "   FROM NUMERO_DE_SERIE N ",
              "  WHERE N.ATIVO = 'S' ",
              "    AND NVL(N.ITEM_LOCACAO,'N') = 'N' ",
              "    AND N.CD_PRODUTO IN (SELECT P.CD_PRODUTO ",
              "                         FROM COTACAO_NEW C INNER JOIN PECAS_COTACAO_NEW P ON C.CD_COTACAO = "
              "P.CD_COTACAO ",
              "                                            INNER JOIN PRODUTO PR ON P.CD_PRODUTO = PR.CD_PRODUTO ",
              "                         WHERE C.AOENCERRAMENTO = 'N' ",
              "                         AND C.AO_CANCELADO = 'N' ",
              "                         AND P.ITEM_REJEITADO = 'N' ",
              "                         AND NVL(PR.AO_CONTROLA_NUMERO_DE_SERIE,'N') = 'S' ",
              "                         GROUP BY P.CD_PRODUTO) ",
              " ) X ",
          },
      .keyFilter = lists::KeyFilter("CD_NUMERO_SERIE"),
      .fields = {{"CD_PRODUTO", FCd_Produto},
                 {"CD_NUMERO_SERIE", FNr_Serie},
                 {"CD_NUMERO_SERIE_FOR", FNr_Serie_For},
                 {"PESO", FPeso}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber grupo. Total: ",
              .rowLine =
                  [](const db::Query& query, std::size_t row) {
                    // One log line per serial number, by its CD_NUMERO_SERIE.
                    return "Obtendo Número de série " + query.row(row).Text("CD_NUMERO_SERIE") + " para conferência";
                  },
              .closing = "Conferência de número de série - Processo Finalizado."},
  };
  return list;
}

}  // namespace warehouse
