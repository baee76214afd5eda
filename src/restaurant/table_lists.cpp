// The tables and bills a waiter can launch on, and the complements a product can take.
#include "restaurant/restaurant_methods.h"
#include "transfer/schema.h"

namespace restaurant {

// Only active tables, ordered by description; the query selects every column, but only the three
// named in fields reach the element.
const lists::PagedList& MesaList() {
  using namespace transfer::TMesa;
  // Built once on the first call and kept for the program's life, as the registration holds its
  // address.
  static const lists::PagedList list{
      .listClass = transfer::TListaMesa::Class,
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * ", "   FROM LOCAL_REST L ",
               "  WHERE L.ATIVO       = 'S' ", " ORDER BY L.DESCRICAO", " ) X "},
      .keyFilter = lists::KeyFilter("CD_LOCAL_REST"),
      .fields = {{"CD_LOCAL_REST", FCd_Local_Rest}, {"DESCRICAO", FDescricao}, {"NR_LOCAL_REST", FNr_Local_Rest}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber mesa. Total: ",
              .rowPrefix = "Obtendo mesa: ",
              .nameColumn = "DESCRICAO",
              .closing = "Atualização de mesa - Processo Finalizado."},
  };
  return list;
}

// A bill is open while DT_ENCERRAMENTO is null, so closed bills never appear. Bills are ordered
// and logged by their number, not their code.
const lists::PagedList& ComandaList() {
  using namespace transfer::TComanda;
  static const lists::PagedList list{
      .listClass = transfer::TListaComanda::Class,
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * ", "   FROM COMANDA C ",
               "  WHERE C.DT_ENCERRAMENTO IS NULL ", " ORDER BY C.NR_COMANDA", " ) X "},
      .keyFilter = lists::KeyFilter("CD_COMANDA"),
      .fields = {{"CD_COMANDA", FCd_Comanda}, {"NR_COMANDA", FNr_Comanda}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber comanda. Total: ",
              .rowPrefix = "Obtendo comanda: ",
              .nameColumn = "NR_COMANDA",
              .closing = "Atualização de comanda - Processo Finalizado."},
  };
  return list;
}

// No filter at all: every complement is sent, whatever the state of its product. Ordering by
// product, then description, keeps each product's complements together.
const lists::PagedList& ProdutoComplementoList() {
  using namespace transfer::TProdutoComplemento;
  static const lists::PagedList list{
      .listClass = transfer::TListaProdutoComplemento::Class,
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * ", "   FROM PRODUTO_COMPLEMENTO C ",
               " ORDER BY C.CD_PRODUTO, C.DESCRICAO", " ) X "},
      .keyFilter = lists::KeyFilter("CD_PRODUTO_COMPLEMENTO"),
      .fields = {{"CD_PRODUTO_COMPLEMENTO", FCd_Produto_Complemento},
                 {"CD_PRODUTO", FCd_Produto},
                 {"DESCRICAO", FDescricao},
                 {"VALOR", FValor}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber complementos. Total: ",
              .rowPrefix = "Obtendo complemento: ",
              .nameColumn = "DESCRICAO",
              .closing = "Atualização de complementos - Processo Finalizado."},
  };
  return list;
}

}  // namespace restaurant
