// The inventory's lists: the open, active inventories that hold items, each with its items, and the
// bar codes (further product bar codes and package bar codes) of the products of open, active
// inventories, which a device always takes whole.
#include <string>
#include <vector>

#include "db/query.h"
#include "db/sql_text.h"
#include "session/server_methods.h"
#include "transfer/schema.h"
#include "warehouse/warehouse_methods.h"

namespace warehouse {

namespace {

// The items of one inventory by product name: the count so far (0 when none is stored yet), the
// product's account, its shelf address in the inventory's stock place (cut to 25 characters), its
// group and its manufacturer. The stock place's code stands as a number, the inventory's as a text.
constexpr std::string_view kItensHead =
    "SELECT I.NREG,        I.CD_PRODUTO,        NVL(I.QTD_CONFERIDA, 0) QTD_CONFERIDA,        P.NO_PRODUTO,        "
    "P.CD_PRODUTO_ORIGINAL,        PP.DS_PLANO_CONTAS,        "
    "SUBSTR(PCK_VENDA.F_PRODUTO_ENDERECO_EMPRESA(P.CD_PRODUTO, ";
// Ends the address function's argument list after the stock place code. The WHERE is left open on
// "NR_INVENTARIO = " so the quoted inventory number follows it directly.
constexpr std::string_view kItensMiddle =
    "), 1,25) ENDERECO, "
    "       G.DS_GRUPO, "
    "       PCK_MOBILE.F_RETORNA_FABRICANTE(P.CD_PRODUTO) NOME_FABRICANTE "
    "  FROM ITENS_INVENTARIO_ESTOQUE I INNER JOIN PRODUTO P ON I.CD_PRODUTO = P.CD_PRODUTO "
    "                                  INNER JOIN PLANO_CONTAS_PRODUTO PP ON P.CD_PLANO_CONTAS_PRODUTO = "
    "PP.CD_PLANO_CONTAS_PRODUTO "
    "                                  INNER JOIN GRUPO G ON P.CD_GRUPO = G.CD_GRUPO "
    " WHERE I.NR_INVENTARIO = ";
// Only the inventory number filters the items. An inventory's items are all listed, whatever their
// count.
constexpr std::string_view kItensTail = " ORDER BY P.NO_PRODUTO ";

// Maps each column of the items query to its field of TItensInventario. The static vector is built
// once and shared by every call of ReadItems.
const std::vector<lists::ColumnField>& ItemFields() {
  using namespace transfer::TItensInventario;
  // NO_PRODUTO feeds FDescricao. QTD_CONFERIDA arrives already NVL'd, so a count not yet stored
  // reaches the device as 0, not as null.
  static const std::vector<lists::ColumnField> fields{{"NREG", FNreg},
                                                      {"CD_PRODUTO", FCd_Produto},
                                                      {"CD_PRODUTO_ORIGINAL", FCd_Produto_Original},
                                                      {"NO_PRODUTO", FDescricao},
                                                      {"QTD_CONFERIDA", FQtd_Conferida},
                                                      {"DS_PLANO_CONTAS", FDsPlano_Contas},
                                                      {"ENDERECO", FDsEndereco},
                                                      {"DS_GRUPO", FDsGrupo},
                                                      {"NOME_FABRICANTE", FDsFabricante}};
  return fields;
}

// Runs once for each row of the inventory list. It reads that row's stock place and inventory
// number, runs the items query, and hangs one record per item under the row's element.
void ReadItems(lists::RowContext& row) {
  // Copies the current row before another query opens, so its values do not depend on the list's
  // query afterwards.
  const db::Row inventario = row.query.row(row.row);
  std::string sql(kItensHead);
  // The stock place code is spliced unquoted, as a number. CD_ESTOQUE "3" gives
  // "F_PRODUTO_ENDERECO_EMPRESA(P.CD_PRODUTO, 3), 1,25) ENDERECO".
  sql += db::BareNumber(inventario.Text("CD_ESTOQUE"));
  sql += kItensMiddle;
  // The inventory number goes in quoted as text. NR_INVENTARIO 120 gives "WHERE I.NR_INVENTARIO =
  // '120'".
  sql += db::QuotedStr(inventario.Text("NR_INVENTARIO"));
  sql += kItensTail;
  // Uses its own query on the module's connection, so the list's query is not closed or replaced
  // while its rows are walked.
  db::Query itens(row.module.FDConnection());
  itens.Open(sql);
  // FillRows asks this lambda for a fresh record for each item row. Each record is added under the
  // inventory's element at FItensInventario.
  lists::FillRows(itens, ItemFields(), [&]() -> transfer::Record& {
    return row.list.Add(row.element, transfer::TInventario::FItensInventario);
  });
}

}  // namespace

// Built once on first use and returned by reference to every caller.
const lists::PagedList& InventarioList() {
  using namespace transfer::TInventario;
  // The COUNT(*) subquery leaves out any open, active inventory that has no items. perRow then
  // attaches each listed inventory's items to its row.
  static const lists::PagedList list{
      .listClass = transfer::TListaInventario::Class,
      .body =
          {
              " FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT I.NR_INVENTARIO, ",
              "        I.DT_INVENTARIO, ",
              "        I.CD_ESTOQUE, ",
              "        E.DESCRICAO ",
              "   FROM INVENTARIO_ESTOQUE I INNER JOIN ESTOQUE E ON I.CD_ESTOQUE = E.CD_ESTOQUE ",
              "  WHERE I.DT_ENCERRAMENTO IS NULL ",
              "    AND I.DT_CANCELAMENTO IS NULL ",
              "    AND I.STATUS = 'A' ",
              "    AND (SELECT COUNT(*) FROM ITENS_INVENTARIO_ESTOQUE II WHERE I.NR_INVENTARIO = II.NR_INVENTARIO) > "
              "0 ",
              " ORDER BY I.NR_INVENTARIO ",
              " ) X ",
          },
      .keyFilter = lists::KeyFilter("NR_INVENTARIO"),
      .fields = {{"NR_INVENTARIO", FNr_Inventario},
                 {"DT_INVENTARIO", FDt_Inventario},
                 {"CD_ESTOQUE", FCd_Estoque},
                 {"DESCRICAO", FDescricao}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber inventário. Total: ",
              .rowPrefix = "Obtendo inventário: ",
              .nameColumn = "NR_INVENTARIO",
              .closing = "Inventário estoque - Processo Finalizado."},
      .perRow = ReadItems,
  };
  return list;
}

// Built once on first use and returned by reference to every caller.
const lists::PagedList& InventarioBarraList() {
  using namespace transfer::TInventario_barra;
  // UNION drops duplicate rows, so a product counted in two open inventories gives each of its bar
  // codes once. The first branch filters on P.CODIGO_BARRA but selects CB.CODIGO_BARRA, so a
  // product without its own bar code contributes none of its further bar codes. Further codes
  // carry quantity 1 and the unit's name. Package codes carry the package's quantity and
  // description. The log line adds the description and bar code after the product, as "Obtendo
  // Produto: 100 - CX - Código barra: 555".
  static const lists::PagedList list{
      .listClass = transfer::TListaInventario_barra::Class,
      .pageForm = false,
      .body =
          {
              " FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT I.CD_PRODUTO, ",
              "         U.DS_UNIDADE DESCRICAO, ",
              "         CB.CODIGO_BARRA, ",
              "         1 QUANTIDADE, ",
              "         P.CD_PRODUTO_ORIGINAL ",
              "  FROM ITENS_INVENTARIO_ESTOQUE I INNER JOIN UNIDADES U ON I.UNIDADE_ESTOQUE = U.CD_UNIDADE ",
              "                                  INNER JOIN PRODUTO P ON I.CD_PRODUTO = P.CD_PRODUTO ",
              "                                  INNER JOIN INVENTARIO_ESTOQUE IE ON I.NR_INVENTARIO = "
              "IE.NR_INVENTARIO ",
              "                                  INNER JOIN CODIGO_BARRA CB ON I.CD_PRODUTO = CB.CD_PRODUTO ",
              "  WHERE IE.DT_ENCERRAMENTO IS NULL ",
              "  AND IE.DT_CANCELAMENTO IS NULL ",
              "  AND IE.STATUS = 'A' ",
              "  AND P.CODIGO_BARRA IS NOT NULL ",
              "  UNION ",
              "  SELECT I.CD_PRODUTO, ",
              "         EM.DESCRICAO, ",
              "         EM.CODIGO_BARRA, ",
              "         EM.QUANTIDADE, ",
              "         P.CD_PRODUTO_ORIGINAL ",
              "  FROM ITENS_INVENTARIO_ESTOQUE I INNER JOIN UNIDADES U ON I.UNIDADE_ESTOQUE = U.CD_UNIDADE ",
              "                                  INNER JOIN PRODUTO P ON I.CD_PRODUTO = P.CD_PRODUTO ",
              "                                  INNER JOIN INVENTARIO_ESTOQUE IE ON I.NR_INVENTARIO = "
              "IE.NR_INVENTARIO ",
              "                                  INNER JOIN EMBALAGEM_PRODUTO EM ON I.CD_PRODUTO = EM.CD_PRODUTO ",
              "  WHERE IE.DT_ENCERRAMENTO IS NULL ",
              "  AND IE.DT_CANCELAMENTO IS NULL ",
              "  AND IE.STATUS = 'A' ",
              "  AND EM.CODIGO_BARRA IS NOT NULL ",
              " ) X ",
          },
      .keyFilter = lists::KeyFilter("CD_PRODUTO"),
      .fields = {{"CD_PRODUTO", FCd_Produto},
                 {"CD_PRODUTO_ORIGINAL", FCd_Produto_Original},
                 {"DESCRICAO", FDescricao},
                 {"CODIGO_BARRA", FCodigo_Barra},
                 {"QUANTIDADE", FQuantidade}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber grupo. Total: ",
              .rowPrefix = "Obtendo Produto: ",
              .nameColumn = "CD_PRODUTO",
              .rowMore = {{" - ", "DESCRICAO"}, {" - Código barra: ", "CODIGO_BARRA"}},
              .closing = "Códigos de barra - Processo Finalizado."},
  };
  return list;
}

}  // namespace warehouse
