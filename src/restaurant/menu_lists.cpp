// The menu without pictures: the products the operator's main stock places hold, and the week days
// on which products are offered.
#include "restaurant/restaurant_methods.h"
#include "transfer/schema.h"

namespace restaurant {

// One element per stock row: a product in two main stock places of the operator comes twice.
const lists::PagedList& Produto_RestauranteList() {
  using namespace transfer::TProduto;
  // Built once, on the first call, and returned by reference, so the list outlives every caller
  // that keeps its address. The inner query is ordered by product before the outer ROWNUM numbers
  // it as LINHA, so the numbers follow product order. Missing prices read as 0 and missing minimum
  // quantities as 1. Stock below zero is sent as zero, so a row with QTD_ESTOQUE -3 arrives as 0.
  static const lists::PagedList list{
      .listClass = transfer::TListaProduto::Class,
      .name = "Produto_Restaurante",
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT P.CD_PRODUTO, ",
               "        P.CD_PRODUTO_ORIGINAL, ",
               "        P.CODIGO_BARRA, ",
               "        P.NO_PRODUTO, ",
               "        NVL(P.VL_VENDA,0) VL_VENDA, ",
               "        P.CD_GRUPO, ",
               "        NVL(P.QTD_MINIMA,1) QTD_MINIMA, ",
               "        P.AO_MULTIPLO_VENDA_MINIMA, ",
               "        GREATEST(E.QTD_ESTOQUE,0) QTD_ESTOQUE, ",
               "        E.CD_ESTOQUE ",
               "   FROM PRODUTO          P, ",
               "        PRODUTO_ESTOQUE  E, ",
               "        OPERADOR_ESTOQUE O ",
               "  WHERE P.CD_PRODUTO      = E.CD_PRODUTO ",
               "    AND E.CD_ESTOQUE      = O.CD_ESTOQUE ",
               "    AND O.CD_OPERADOR     = ",
               lists::Quoted("vCd_Operador"),
               "    AND P.ATIVO           = 'S' ",
               "    AND P.AO_ENVIA_MOBILE = 'S' ",
               "    AND O.AO_PRINCIPAL    = 'S' ",
               " ORDER BY P.CD_PRODUTO) X "},
      .keyFilter = lists::KeyFilter("CD_PRODUTO"),
      .fields = {{"CD_PRODUTO", FCd_Produto},
                 {"CD_PRODUTO_ORIGINAL", FCd_Original},
                 {"CODIGO_BARRA", FCd_Barra},
                 {"NO_PRODUTO", FNo_Produto},
                 {"VL_VENDA", FValor},
                 {"CD_GRUPO", FCd_Grupo},
                 {"QTD_MINIMA", FQtd_Minima},
                 {"AO_MULTIPLO_VENDA_MINIMA", FAo_Multiplo_Venda_Minima},
                 {"QTD_ESTOQUE", FQtd_Estoque},
                 {"CD_ESTOQUE", FCd_Estoque}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber produtos. Total: ",
              .rowPrefix = "Obtendo Produto: ",
              .nameColumn = "NO_PRODUTO",
              .closing = "Produto - Processo Finalizado."},
  };
  // Callers may hold this address, as RegisterRestaurantMethods does when it publishes the list.
  return list;
}

// One element per product and week day: a product offered on three days comes three times. Unlike
// the restaurant product list, it is not limited to the operator's stock places, and NO_PRODUTO is
// read only for the log line, never sent as a field.
const lists::PagedList& Produto_SemanaList() {
  using namespace transfer::TProduto_Semana;
  // A function-local static, so its initialization runs once even when the first calls come from
  // several threads.
  static const lists::PagedList list{
      .listClass = transfer::TListaProduto_Semana::Class,
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT PD.CD_PRODUTO, ", "       PD.DIA_SEMANA, ",
               "       P.NO_PRODUTO ",
               "  FROM PRODUTO_DIA_SEMANA PD INNER JOIN PRODUTO P ON PD.CD_PRODUTO = P.CD_PRODUTO ",
               " WHERE P.ATIVO = 'S' ", "   AND P.AO_ENVIA_MOBILE = 'S' ", " ORDER BY PD.CD_PRODUTO) X "},
      .keyFilter = lists::KeyFilter("CD_PRODUTO"),
      .fields = {{"CD_PRODUTO", FCd_Produto}, {"DIA_SEMANA", FDia_Semana}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber produtos da semana. Total: ",
              .rowPrefix = "Obtendo Produto da semana: ",
              .nameColumn = "NO_PRODUTO",
              .closing = "Produto semana - Processo Finalizado."},
  };
  // The reference stays valid for the life of the program.
  return list;
}

}  // namespace restaurant
