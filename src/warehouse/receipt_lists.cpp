// The goods receipt's lists: the open receipts whose items are all unchecked, with those items, and
// the bar codes (the products' own and their packages') of the products still to check.
#include "transfer/schema.h"
#include "warehouse/warehouse_methods.h"

namespace warehouse {

namespace {

// The items of one receipt still unchecked, by product name; the unit is the item's unit of entry.
lists::NestedRows ItensEspelhoEntradaRows() {
  using namespace transfer::TItensEspelho_Entrada;
  return {
      .head =
          " SELECT I.CD_PRODUTO,         P.CODIGO_BARRA,         P.CD_PRODUTO_ORIGINAL,         P.NO_PRODUTO,  "
          "       I.UNIDADE_ENTRADA CD_UNIDADE,         U.DS_UNIDADE,         P.AO_UTILIZA_LOTE,         I.NREG, "
          "        I.QTD_ENTRADA,         NVL(P.AO_CONTROLA_LOTE_AUTOMATICO,'N') AO_CONTROLA_LOTE_AUTOMATICO,    "
          "      NVL(P.AO_OBRIGA_DATA_VALIDADE,'N') AO_OBRIGA_DATA_VALIDADE   FROM ITENS_ENTRADA_ESTOQUE I,       "
          "  PRODUTO               P,         UNIDADES              U   WHERE I.CD_PRODUTO = P.CD_PRODUTO     AND "
          "I.UNIDADE_ENTRADA = U.CD_UNIDADE     AND I.NR_ENTRADA = ",
      .keyColumn = "NR_ENTRADA",
      .tail = "    AND I.QTD_ESPELHO = -1   ORDER BY P.NO_PRODUTO ",
      .fields = {{"CD_PRODUTO", FCd_Produto},
                 {"CODIGO_BARRA", FCd_Codigo_Barra},
                 {"CD_PRODUTO_ORIGINAL", FCd_Codigo_Original},
                 {"NO_PRODUTO", FNo_Produto},
                 {"CD_UNIDADE", FCd_Unidade},
                 {"DS_UNIDADE", FDs_Unidade},
                 {"AO_UTILIZA_LOTE", FUtiliza_Lote},
                 {"QTD_ENTRADA", FQuantidade},
                 {"NREG", FNreg},
                 {"AO_CONTROLA_LOTE_AUTOMATICO", FLote_Automatico},
                 {"AO_OBRIGA_DATA_VALIDADE", FObriga_Vencimento}},
      .into = transfer::TEspelho_Entrada::FItensEspelho_Entrada,
  };
}

}  // namespace

// "rownum < 10" comes before the ORDER BY: at most nine open receipts are picked, in whatever order
// the database meets them, and only then ordered; the count sees the same nine.
const lists::PagedList& EspelhoEntradaList() {
  using namespace transfer::TEspelho_Entrada;
  static const lists::PagedList list{
      .listClass = transfer::TListaEspelho_Entrada::Class,
      .body =
          {
              " FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT E.NR_ENTRADA, ",
              "        E.DT_ENTRADA, ",
              "        E.CD_FORNECEDOR, ",
              "        F.DS_FORNECEDOR, ",
              "        E.NR_DOCUMENTO ",
              "   FROM ENTRADA_ESTOQUE       E, ",
              "        FORNECEDOR            F ",
              "  WHERE E.CD_FORNECEDOR   = F.CD_FORNECEDOR ",
              "    AND E.AOENCERRAMENTO  = 'N' ",
              "    AND E.AO_CANCELADO    = 'N' ",
              "    AND 0 = (SELECT COUNT(*) FROM ITENS_ENTRADA_ESTOQUE I WHERE I.NR_ENTRADA = E.NR_ENTRADA AND "
              "QTD_ESPELHO <> -1 ) ",
              " and rownum < 10  ",
              " ORDER BY E.NR_ENTRADA ",
              " ) X ",
          },
      .keyFilter = lists::KeyFilter("NR_ENTRADA"),
      .fields = {{"NR_ENTRADA", FNr_Entrada},
                 {"DT_ENTRADA", FDt_Entrada},
                 {"CD_FORNECEDOR", FCd_Fornecedor},
                 {"DS_FORNECEDOR", FNo_Fornecedor},
                 {"NR_DOCUMENTO", FNr_Documento}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber entrada. Total: ",
              .rowPrefix = "Obtendo itens da entrada: ",
              .nameColumn = "NR_ENTRADA",
              .closing = "Espelho de Entrada - Processo Finalizado."},
      .nested = {ItensEspelhoEntradaRows()},
  };
  return list;
}

// Each product's own bar code with quantity 1 and each package bar code with the package's quantity,
// for the products of unchecked items of open receipts (all of them, not only the listed nine).
const lists::PagedList& CodigoBarraList() {
  using namespace transfer::TCodigo_Barra;
  static const lists::PagedList list{
      .listClass = transfer::TListaCodigo_Barra::Class,
      .body =
          {
              " FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT P.CD_PRODUTO, ",
              "        P.CODIGO_BARRA, ",
              "        1 QUANTIDADE ",
              "   FROM PRODUTO               P, ",
              "        ITENS_ENTRADA_ESTOQUE I, ",
              "        ENTRADA_ESTOQUE       E ",
              "  WHERE I.NR_ENTRADA     = E.NR_ENTRADA ",
              "    AND E.AOENCERRAMENTO = 'N' ",
              "    AND E.AO_CANCELADO   = 'N' ",
              "    AND I.QTD_ESPELHO    = -1 ",
              "    AND I.CD_PRODUTO     = P.CD_PRODUTO ",
              "    AND P.CODIGO_BARRA IS NOT NULL ",
              " UNION ",
              " SELECT P.CD_PRODUTO, ",
              "        P.CODIGO_BARRA, ",
              "        P.QUANTIDADE ",
              "   FROM EMBALAGEM_PRODUTO     P, ",
              "        ITENS_ENTRADA_ESTOQUE I, ",
              "        ENTRADA_ESTOQUE       E ",
              "  WHERE I.NR_ENTRADA     = E.NR_ENTRADA ",
              "    AND E.AOENCERRAMENTO = 'N' ",
              "    AND E.AO_CANCELADO   = 'N' ",
              "    AND I.QTD_ESPELHO    = -1 ",
              "    AND I.CD_PRODUTO     = P.CD_PRODUTO ",
              " ) X ",
          },
      .keyFilter = lists::KeyFilter("CD_PRODUTO"),
      .fields = {{"CD_PRODUTO", FCd_Produto}, {"CODIGO_BARRA", FCodigo_Barra}, {"QUANTIDADE", FQuantidade}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber código de barra. Total: ",
              .rowPrefix = "Obtendo código de barra: ",
              .nameColumn = "CODIGO_BARRA",
              .closing = "Código de barra - Processo Finalizado."},
  };
  return list;
}

}  // namespace warehouse
