// The payment forms and types a device may offer (per client and generally) and the reasons a sale
// may be cancelled for.
#include "sales/sales_methods.h"
#include "transfer/schema.h"

namespace sales {

// Builds the list once, on the first call, and hands the same description to every later caller.
// The function-local static makes that first build thread-safe.
const lists::PagedList& PagamentoList() {
  using namespace transfer::TPagamento;
  // Two branches are joined by UNION, which drops rows repeated across them. The first takes the
  // CLIENTE_FORMA_PAGTO_RECUSADO rows for clients the operator reaches through a category with
  // AO_MOBILE = 'S', plus the client named by the COD_CLIENTE_CONSUMIDOR parameter. The second
  // takes the general form and type pairs, selecting '' (null in Oracle) for client and operation.
  // A form with a null DT_VENCIMENTO counts as due tomorrow and always passes; one due today still
  // passes. The ORDER BY ranks the whole union by position: form description, then type
  // description.
  static const lists::PagedList list{
      .listClass = transfer::TListaPagamento::Class,
      .body =
          {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * FROM ( ", " SELECT TO_CHAR(C.CD_CLIENTE) CD_CLIENTE, ",
           "        C.CD_FORMA_PAGTO, ", "        F.DESCRICAO DS_FORMA_PAGTO, ", "        AO_OPERACAO_FORMA_PAGTO, ",
           "        T.CD_TIPO_PAGTO, ", "        TP.DS_TIPO_PAGTO ",
           "   FROM CLIENTE_FORMA_PAGTO_RECUSADO C INNER JOIN FORMAS_DE_PAGAMENTO F ON F.CD_FORMA_PAGTO = "
           "C.CD_FORMA_PAGTO ",
           "                                       INNER JOIN CLIENTE CLI ON C.CD_CLIENTE = CLI.CD_CLIENTE ",
           "                                       LEFT JOIN TIPO_PAGTO_CLIENTE T ON ((C.CD_CLIENTE = T.CD_CLIENTE) "
           "AND (F.CD_FORMA_PAGTO = T.CD_FORMA_PAGTO)) ",
           "                                       LEFT JOIN TIPO_DE_PAGAMENTO TP ON T.CD_TIPO_PAGTO = "
           "TP.CD_TIPO_PAGTO ",
           " WHERE C.CD_CLIENTE IN (SELECT C.CD_CLIENTE ",
           "                           FROM CATEGORIA_COTACAO_ORCAMENTO CC, ",
           "                                CLIENTE_CATEGORIA_OPERADOR  CO, ",
           "                                OPERADOR                    O, ",
           "                                CLIENTE                     C ",
           "                          WHERE CC.CD_CATEGORIA = CO.CD_CATEGORIA ",
           "                            AND CO.CD_OPERADOR  = O.CD_OPERADOR ",
           "                            AND CO.CD_CLIENTE   = C.CD_CLIENTE ",
           "                            AND O.CD_OPERADOR   = ", lists::Quoted("vCd_Operador"),
           "                            AND CO.AO_MOBILE    = 'S' ", "                        UNION ",
           "                        SELECT TO_NUMBER(NVL(F_VERIFICA_PARAMETRO('COD_CLIENTE_CONSUMIDOR'),0)) FROM DUAL ",
           "                       ) ",
           // The operator's default company, from the lookup; empty (null to the database) when
           // he has none, so that only types without a company pass.
           "   AND NVL(TP.ID,", lists::Quoted("ID"), ") = ", lists::Quoted("ID"),
           "   AND TRUNC(NVL(F.DT_VENCIMENTO,SYSDATE+1)) >= TRUNC(SYSDATE) ", " UNION ", " SELECT   '', ",
           "          FP.CD_FORMA_PAGTO, ", "          FP.DESCRICAO, ", "          '', ",
           "          TP.CD_TIPO_PAGTO, ", "          TP.DS_TIPO_PAGTO ", " FROM     FORMAS_DE_PAGAMENTO_TIPO F, ",
           "          FORMAS_DE_PAGAMENTO      FP, ", "          TIPO_DE_PAGAMENTO        TP ",
           " WHERE    F.CD_FORMA_PAGTO = FP.CD_FORMA_PAGTO ", " AND      F.CD_TIPO_PAGTO  = TP.CD_TIPO_PAGTO ",
           " AND      NVL(TP.ID,", lists::Quoted("ID"), ") = ", lists::Quoted("ID"),
           " AND      TRUNC(NVL(FP.DT_VENCIMENTO,SYSDATE+1)) >= TRUNC(SYSDATE) ", " ORDER BY 3, 6",
           // Client, form, type and operation break the ties of equal descriptions, so that
           // pages numbered anew on each call never swap rows.
           ", 1, 2, 5, 4", " )X ", " ) X "},
      .keyFilter = lists::KeyFilter("DS_FORMA_PAGTO"),
      .fields = {{"CD_CLIENTE", FCd_Cliente},
                 {"CD_FORMA_PAGTO", FCd_Forma_Pagto},
                 {"DS_FORMA_PAGTO", FDs_Forma_Pagto},
                 {"AO_OPERACAO_FORMA_PAGTO", FAo_Operacao_Forma_Pagto},
                 {"CD_TIPO_PAGTO", FCd_Tipo_Pagto},
                 {"DS_TIPO_PAGTO", FDs_Tipo_Pagto}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber pagamento. Total: ",
              .rowPrefix = "Obtendo Pagamento - Cliente: ",
              .nameColumn = "CD_CLIENTE",
              .rowMore = {{" - Forma: ", "DS_FORMA_PAGTO"}, {" - Tipo: ", "DS_TIPO_PAGTO"}},
              .closing = "Pagamentos - Processo Finalizado."},
      .lookup = {"SELECT ID FROM OPERADOR_EMPRESA WHERE CD_OPERADOR = ", lists::Quoted("vCd_Operador"),
                 " AND PADRAO = 'S' "},
  };
  // A reference to the static, valid for the life of the process.
  return list;
}

// Every reason in MOTIVO_CANCELAMENTO_VENDA, with no filter by operator and no lookup. It is built
// once, like the payment list.
const lists::PagedList& StatusCancelaList() {
  using namespace transfer::TStatusCancela;
  // The opening log line carries the call's vData argument, and each row is logged by its
  // description rather than its code.
  static const lists::PagedList list{
      .listClass = transfer::TListaStatusCancela::Class,
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * ", "   FROM MOTIVO_CANCELAMENTO_VENDA  ",
               " ORDER BY DS_MOTIVO ",
               // Reasons of equal description keep one order from page to page.
               ", CD_MOTIVO ", " ) X "},
      .keyFilter = lists::KeyFilter("CD_MOTIVO"),
      .fields = {{"CD_MOTIVO", FCd_Motivo}, {"DS_MOTIVO", FDs_Motivo}},
      .countField = FQtd_Registro,
      .log = {.opening = {lists::WithArgument("Inicializando status cancela - Data: ", "vData")},
              .countPrefix = "Preparando para receber status de cancelamento. Total: ",
              .rowPrefix = "Obtendo status de cancelamento: ",
              .nameColumn = "DS_MOTIVO",
              .closing = "Status de cancelamento - Processo Finalizado."},
  };
  return list;
}

}  // namespace sales
