// The crew's lists: the collections still to be checked of one kind ("S" residue, "R" recyclables)
// with their status, and the six tables a check needs, each read from the ERP's views and tables.
#include <string>
#include <string_view>

#include "collection/collection_methods.h"
#include "db/query.h"
#include "transfer/schema.h"

namespace collection {

namespace {

// The two status texts SetStatus writes into each collection element.
constexpr std::string_view kNaoConferido = "Não conferido";
constexpr std::string_view kParcialmenteConferido = "Parcialmente conferido";

// The status of a collection of the listed kind: partly checked once any item of that kind is.
void SetStatus(lists::RowContext& row) {
  // Only "S" and "R" select a checked-quantity column. For any other kind the element's status is
  // left as it is.
  const std::string& tipo = row.args.text("vTipoColeta");
  std::string_view conferido;
  if (tipo == "S") {
    conferido = "QTD_RESIDUO_CONFERIDO";
  } else if (tipo == "R") {
    conferido = "QTD_RECICLADO_CONFERIDO";
  } else {
    return;
  }
  // "0" gives Não conferido; any other count, such as "3", gives Parcialmente conferido. The
  // list's own WHERE already drops collections whose checked quantity equals the total.
  const int checked = lists::StrToInt(row.query.row(row.row).Text(conferido));
  row.element.Set(transfer::TColeta::FStatus, checked != 0 ? kParcialmenteConferido : kNaoConferido);
}

// The shape the six other lists share: their source, the key filter, their columns and lines.
lists::PagedList TableList(transfer::ClassId listClass, std::vector<lists::Fragment> body, std::string_view key,
                           std::vector<lists::ColumnField> fields, transfer::TextField countField, lists::ListLog log) {
  // Packs the arguments into a PagedList with no perRow step, so these lists fill only their
  // mapped columns.
  return lists::PagedList{.listClass = listClass,
                          .body = std::move(body),
                          .keyFilter = lists::KeyFilter(key),
                          .fields = std::move(fields),
                          .countField = countField,
                          .log = std::move(log)};
}

}  // namespace

const lists::PagedList& ColetaList() {
  using namespace transfer::TColeta;
  // A function-local static, built once on first call, so the returned reference lasts for the
  // whole program. With "S" the body keeps collections with residue left to check. With "R" it
  // keeps those with recyclables left. With any other kind it adds no WHERE at all. ROWNUM numbers
  // the rows as LINHA after the inner ORDER BY 1.
  static const lists::PagedList list{
      .listClass = transfer::TListaColeta::Class,
      .body = {"FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * FROM V_COLETA_MOBILE ",
               lists::IfEquals(
                   "vTipoColeta", "S", {" WHERE QTD_RESIDUO <> QTD_RESIDUO_CONFERIDO "},
                   {lists::IfEquals("vTipoColeta", "R", {" WHERE QTD_RECICLADO <> QTD_RECICLADO_CONFERIDO "})}),
               " ORDER BY 1) X "},
      .keyFilter = lists::KeyFilter("CD_COLETA"),
      .fields = {{"CD_COLETA", FCd_Coleta},
                 {"CD_CLIENTE", FCd_Cliente},
                 {"APELIDO", FNo_Cliente},
                 {"NOME_EMPRESA", FNo_Empresa},
                 {"CONFERE_PESO_NOTA", FConfere_Peso_Nota}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber coleta. Total: ",
              .rowPrefix = "Obtendo coleta: ",
              .nameColumn = "CD_COLETA",
              .closing = "Coleta - Processo Finalizado."},
      .perRow = SetStatus,
  };
  return list;
}

const lists::PagedList& ColetaNotaList() {
  using namespace transfer::TColetaNota;
  // Only active classifications are listed, keyed and logged by DESCRICAO.
  static const lists::PagedList list = TableList(
      transfer::TListaColetaNota::Class,
      {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * ", " FROM COLETA_NOTA_CLASSIFICACAO WHERE ATIVO = 'S' ",
       " ORDER BY 1) X "},
      "DESCRICAO", {{"CD_COLETA_NOTA_CLASSIFICACAO", FCd_Coleta_Nota_Classificacao}, {"DESCRICAO", FDescricao}},
      FQtd_Registro,
      {.countPrefix = "Preparando para receber notas da coleta. Total: ",
       .rowPrefix = "Obtendo notas da coleta: ",
       .nameColumn = "DESCRICAO",
       .closing = "Coleta Nota - Processo Finalizado."});
  return list;
}

const lists::PagedList& ColetaTipoList() {
  using namespace transfer::TColetaTipo;
  // Shaped like the note list: active rows of the type table, keyed and logged by DESCRICAO.
  static const lists::PagedList list = TableList(
      transfer::TListaColetaTipo::Class,
      {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * ", " FROM COLETA_TIPO_CLASSIFICACAO WHERE ATIVO = 'S' ",
       " ORDER BY 1) X "},
      "DESCRICAO", {{"CD_COLETA_TIPO_CLASSIFICACAO", FCd_Coleta_Tipo_Classificacao}, {"DESCRICAO", FDescricao}},
      FQtd_Registro,
      {.countPrefix = "Preparando para receber tipos de coleta. Total: ",
       .rowPrefix = "Obtendo tipos de coleta: ",
       .nameColumn = "DESCRICAO",
       .closing = "Coleta Tipo - Processo Finalizado."});
  return list;
}

const lists::PagedList& ColetaProdutoList() {
  using namespace transfer::TColetaProduto;
  // Reads the whole view with no filter, keyed by CD_PRODUTO but logged by NO_PRODUTO.
  static const lists::PagedList list =
      TableList(transfer::TListaColetaProduto::Class,
                {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * FROM V_COLETA_PRODUTO", " ORDER BY 1) X "},
                "CD_PRODUTO", {{"CD_PRODUTO", FCd_Produto}, {"NO_PRODUTO", FNo_Produto}}, FQtd_Registro,
                {.countPrefix = "Preparando para receber produtos de coleta. Total: ",
                 .rowPrefix = "Obtendo produto de coleta: ",
                 .nameColumn = "NO_PRODUTO",
                 .closing = "Coleta Produto - Processo Finalizado."});
  return list;
}

const lists::PagedList& ColetaProdutoClienteList() {
  using namespace transfer::TColetaProdutoCliente;
  // rowMore appends the client code to each row's log line after the product code.
  static const lists::PagedList list = TableList(
      transfer::TListaColetaProdutoCliente::Class,
      {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * FROM V_COLETA_PRODUTO_CLIENTE", " ORDER BY 1) X "}, "CD_PRODUTO",
      {{"CD_PRODUTO", FCd_Produto}, {"CD_CLIENTE", FCd_Cliente}, {"AO_CONTRATO", FAo_Contrato}}, FQtd_Registro,
      {.countPrefix = "Preparando para receber produtos. Total: ",
       .rowPrefix = "Obtendo produto: ",
       .nameColumn = "CD_PRODUTO",
       .rowMore = {{" - Cliente: ", "CD_CLIENTE"}},
       .closing = "Coleta Produto/ Cliente - Processo Finalizado."});
  return list;
}

const lists::PagedList& ItemColetaResiduoList() {
  using namespace transfer::TItemColetaResiduo;
  // Keyed by CD_COLETA. Each log line shows the residue description followed by its collection.
  static const lists::PagedList list = TableList(
      transfer::TListaItemColetaResiduo::Class,
      {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * FROM VITEM_COLETA_RESIDUO", " ORDER BY 1) X "}, "CD_COLETA",
      {{"CD_ITEM_COLETA_RESIDUO", FCd_Item_Coleta_Residuo},
       {"CD_COLETA", FCd_Coleta},
       {"CD_RESIDUO", FCd_Residuo},
       {"PESO", FPeso},
       {"DESCRICAO", FDescricao},
       {"STATUS_MOBILE", FStatus_Mobile}},
      FQtd_Registro,
      {.countPrefix = "Preparando para receber residuo. Total: ",
       .rowPrefix = "Obtendo Residuo: ",
       .nameColumn = "DESCRICAO",
       .rowMore = {{" - Coleta: ", "CD_COLETA"}},
       .closing = "ItemColetaResiduo - Processo Finalizado."});
  return list;
}

// The recyclable items end with the residue items' closing line, as the crew's app has always read it.
const lists::PagedList& ItemColetaRecicladoList() {
  using namespace transfer::TItemColetaReciclado;
  // Keyed by CD_COLETA and logged by product and collection. The count line reads the same as
  // ColetaProdutoClienteList's.
  static const lists::PagedList list = TableList(
      transfer::TListaItemColetaReciclado::Class,
      {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * FROM VITEM_COLETA_RECICLADO", " ORDER BY 1) X "}, "CD_COLETA",
      {{"CD_ITEM_COLETA_RECICLADO", FCd_Item_Coleta_Reciclado},
       {"CD_COLETA", FCd_Coleta},
       {"CD_PRODUTO", FCd_Produto},
       {"NO_PRODUTO", FNo_Produto},
       {"PESO", FPeso},
       {"DS_UNIDADE", FDs_Unidade},
       {"STATUS_MOBILE", FStatus_Mobile},
       {"AO_DESTRUICAO", FAo_Destruicao}},
      FQtd_Registro,
      {.countPrefix = "Preparando para receber produtos. Total: ",
       .rowPrefix = "Obtendo Reciclado: ",
       .nameColumn = "CD_PRODUTO",
       .rowMore = {{" - Coleta: ", "CD_COLETA"}},
       .closing = "ItemColetaResiduo - Processo Finalizado."});
  return list;
}

}  // namespace collection
