// The catalogue lists: products of the operator's groups with price and stock, the groups, the
// stock alone, and the services priced per index.
#include "sales/sales_methods.h"
#include "transfer/schema.h"

namespace sales {

namespace {

// The selection the group and stock lists share: active products of the operator's groups that
// have a stock row in the operator's stock, released for mobile or not.
std::vector<lists::Fragment> ActiveProductsInTheOperatorsStock() {
  // Every fragment ends in a blank so that the pieces can be joined end to end. Unlike
  // ProdutoList's body, these conditions have no AO_ENVIA_MOBILE test, so the group and stock
  // lists can include products that the product list leaves out. The operator's code enters
  // through lists::Quoted("vCd_Operador") at the single place it is compared.
  return {"   FROM PRODUTO         P, ",
          "        GRUPO_MOBILE    M, ",
          "        PRODUTO_ESTOQUE E, ",
          "        OPERADOR        O, ",
          "        GRUPO           G ",
          "  WHERE P.CD_GRUPO = M.CD_GRUPO ",
          "    AND M.CD_OPERADOR = ",
          lists::Quoted("vCd_Operador"),
          "    AND E.CD_ESTOQUE  = O.CD_ESTOQUE ",
          "    AND E.CD_PRODUTO  = P.CD_PRODUTO ",
          "    AND M.CD_OPERADOR = O.CD_OPERADOR ",
          "    AND M.CD_GRUPO    = G.CD_GRUPO ",
          "    AND P.ATIVO       = 'S' "};
}

}  // namespace

// Built once, on the first call, as a function-local static, and returned by reference for the
// rest of the program. The inner query is ordered before the outer SELECT numbers its rows with
// ROWNUM as LINHA, because Oracle assigns ROWNUM before an ORDER BY in the same query.
const lists::PagedList& ProdutoList() {
  using namespace transfer::TProduto;
  // NVL and GREATEST give the device usable values: a null price or cost becomes 0, a null minimum
  // quantity becomes 1, and a stock of -3 is sent as 0. VL_VENDA feeds both FValor and
  // FMenorValor, so the two start out equal.
  static const lists::PagedList list{
      .listClass = transfer::TListaProduto::Class,
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT P.CD_PRODUTO, ",
               "        P.CD_PRODUTO_ORIGINAL, ",
               "        P.CODIGO_BARRA, ",
               "        P.NO_PRODUTO, ",
               "        NVL(P.VL_VENDA,0) VL_VENDA, ",
               "        M.CD_GRUPO, ",
               "        G.DS_GRUPO, ",
               "        NVL(P.QTD_MINIMA,1) QTD_MINIMA, ",
               "        P.AO_MULTIPLO_VENDA_MINIMA, ",
               "        GREATEST(E.QTD_ESTOQUE,0) QTD_ESTOQUE, ",
               "        NVL(P.VL_CUSTO,0) VL_CUSTO, ",
               "        E.CD_ESTOQUE, ",
               "        P.DINAMICO1, ",
               "        P.DINAMICO2, ",
               "        P.DINAMICO3, ",
               "        P.DINAMICO4, ",
               "        P.DINAMICO5, ",
               "        P.DINAMICO6, ",
               "        P.DINAMICO7, ",
               "        P.DINAMICO8, ",
               "        P.CD_PLANO_CONTAS_PRODUTO, ",
               "        P.OBRIGA_OBSERVACAO_VENDA_MOBILE, ",
               "        P.CD_PRODUTO_ADICIONAL ",
               "   FROM PRODUTO         P, ",
               "        GRUPO_MOBILE    M, ",
               "        PRODUTO_ESTOQUE E, ",
               "        OPERADOR        O, ",
               "        GRUPO           G ",
               "  WHERE P.CD_GRUPO        = M.CD_GRUPO ",
               "    AND M.CD_OPERADOR     = ",
               lists::Quoted("vCd_Operador"),
               "    AND E.CD_ESTOQUE      = O.CD_ESTOQUE ",
               "    AND E.CD_PRODUTO      = P.CD_PRODUTO ",
               "    AND M.CD_OPERADOR     = O.CD_OPERADOR ",
               "    AND M.CD_GRUPO        = G.CD_GRUPO ",
               "    AND P.ATIVO           = 'S' ",
               "    AND P.AO_ENVIA_MOBILE = 'S' ",
               " ORDER BY P.CD_PRODUTO ",
               " ) X "},
      .keyFilter = lists::KeyFilter("CD_PRODUTO"),
      .fields = {{"CD_PRODUTO", FCd_Produto},
                 {"CD_PRODUTO_ORIGINAL", FCd_Original},
                 {"CODIGO_BARRA", FCd_Barra},
                 {"NO_PRODUTO", FNo_Produto},
                 {"VL_VENDA", FValor},
                 {"VL_VENDA", FMenorValor},
                 {"CD_GRUPO", FCd_Grupo},
                 {"QTD_MINIMA", FQtd_Minima},
                 {"AO_MULTIPLO_VENDA_MINIMA", FAo_Multiplo_Venda_Minima},
                 {"QTD_ESTOQUE", FQtd_Estoque},
                 {"VL_CUSTO", FVl_Custo},
                 {"CD_ESTOQUE", FCd_Estoque},
                 {"DINAMICO1", FDinamico1},
                 {"DINAMICO2", FDinamico2},
                 {"DINAMICO3", FDinamico3},
                 {"DINAMICO4", FDinamico4},
                 {"DINAMICO5", FDinamico5},
                 {"DINAMICO6", FDinamico6},
                 {"DINAMICO7", FDinamico7},
                 {"DINAMICO8", FDinamico8},
                 {"CD_PLANO_CONTAS_PRODUTO", FCd_Plano_Contas_Produto},
                 {"OBRIGA_OBSERVACAO_VENDA_MOBILE", FObriga_Observacao_Venda_Mobile},
                 {"CD_PRODUTO_ADICIONAL", FCd_Adicional}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber produtos. Total: ",
              .rowPrefix = "Obtendo Produto: ",
              .nameColumn = "NO_PRODUTO",
              .closing = "Produto - Processo Finalizado.",
              .dashes = 30},
  };
  return list;
}

// GROUP BY turns the shared product rows into one row per group. A group with five active products
// in the operator's stock gives one row, and a group with none gives no row.
const lists::PagedList& Grupo_ProdutoList() {
  using namespace transfer::TGrupo_Produto;
  // lists::Joined splices the three runs in order: the select list, then the shared FROM and
  // WHERE, then the grouping and ordering.
  static const lists::PagedList list{
      .listClass = transfer::TListaGrupo_Produto::Class,
      .body = lists::Joined({{" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT M.CD_GRUPO, ", "        G.DS_GRUPO "},
                             ActiveProductsInTheOperatorsStock(),
                             {" GROUP BY M.CD_GRUPO, G.DS_GRUPO ", " ORDER BY G.DS_GRUPO",
                              // Groups of equal description keep one order from page to page.
                              ", M.CD_GRUPO", " ) X "}}),
      .keyFilter = lists::KeyFilter("CD_GRUPO"),
      .fields = {{"CD_GRUPO", FCd_Grupo}, {"DS_GRUPO", FNo_Grupo}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber grupo. Total: ",
              .rowPrefix = "Obtendo grupo: ",
              .nameColumn = "DS_GRUPO",
              .closing = "Atualização de grupo de produto - Processo Finalizado."},
  };
  return list;
}

// One row per row of the shared selection, with the stock clamped at 0 as in ProdutoList, and
// ordered by name instead of by code.
const lists::PagedList& EstoqueList() {
  using namespace transfer::TEstoque;
  static const lists::PagedList list{
      .listClass = transfer::TListaEstoque::Class,
      .body = lists::Joined({{" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT P.CD_PRODUTO, ",
                              "        GREATEST(E.QTD_ESTOQUE,0) QTD_ESTOQUE "},
                             ActiveProductsInTheOperatorsStock(),
                             {" ORDER BY P.NO_PRODUTO",
                              // Products of equal name keep one order from page to page.
                              ", P.CD_PRODUTO", " ) X "}}),
      .keyFilter = lists::KeyFilter("CD_PRODUTO"),
      .fields = {{"CD_PRODUTO", FCd_Produto}, {"QTD_ESTOQUE", FQuantidade}},
      .countField = FQtd_Registro,
      // The row line shows the product's code, not its name.
      .log = {.countPrefix = "Preparando para receber estoque. Total: ",
              .rowPrefix = "Obtendo estoque do produto: ",
              .nameColumn = "CD_PRODUTO",
              .closing = "Atualização de estoque - Processo Finalizado."},
  };
  return list;
}

// Rows are per service, and each repeats its index's code and description, while the key filter
// names CD_INDICE. The insurer comes from a scalar subquery on PARAMETROS, which Oracle requires
// to return at most one row.
const lists::PagedList& ServicoList() {
  using namespace transfer::TServico;
  // The ")  " fragment after the operator's code closes the INDICE_MOBILE subquery before the
  // ORDER BY.
  static const lists::PagedList list{
      .listClass = transfer::TListaServico::Class,
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM ( ", " SELECT I.CD_INDICE, ", "        I.DS_INDICE, ",
               "        SE.CD_SERVICO, ", "        SE.DS_SERVICO, ", "        S.VALOR ",
               "   FROM SEGURADORA_INDICE S INNER JOIN INDICE I ON S.CD_INDICE = I.CD_INDICE ",
               "                            INNER JOIN SERVICO SE ON I.CD_INDICE = SE.CD_INDICE ",
               "  WHERE S.CD_SEGURADORA = (SELECT CD_SEGURADORA_PARTICULAR FROM PARAMETROS) ",
               "    AND S.CD_INDICE IN (SELECT IM.CD_INDICE FROM INDICE_MOBILE IM WHERE IM.CD_OPERADOR = ",
               lists::Quoted("vCd_Operador"), ")  ", "  ORDER BY I.DS_INDICE, SE.DS_SERVICO ",
               // Indexes or services of equal description keep one order from page to page.
               ", I.CD_INDICE, SE.CD_SERVICO ", " ) X "},
      .keyFilter = lists::KeyFilter("CD_INDICE"),
      .fields = {{"CD_INDICE", FCd_Indice},
                 {"DS_INDICE", FDs_Indice},
                 {"CD_SERVICO", FCd_Servico},
                 {"DS_SERVICO", FDs_Servico},
                 {"VALOR", FValor}},
      .countField = FQtd_Registro,
      // The closing line names products and has 30 dashes: the devices' logs have always read so.
      .log = {.countPrefix = "Preparando para receber serviços. Total: ",
              .rowPrefix = "Obtendo serviço: ",
              .nameColumn = "DS_SERVICO",
              .closing = "Produto - Processo Finalizado.",
              .dashes = 30},
  };
  return list;
}

}  // namespace sales
