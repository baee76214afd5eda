// RetornaQtdProdutoInventario: a scanned or typed code counted into an inventory. Up to four lookups
// try, in order, a package bar code, a further product bar code, a serial number and the product's
// codes; the first that names exactly one active product adds its quantity to the inventory's item
// of that product (adding the item when the inventory has none) and marks the product as blocked by
// the inventory. Each statement commits by itself: the scan opens no transaction and logs nothing.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "db/query.h"
#include "db/sql_text.h"
#include "db/value.h"
#include "lists/fragment.h"
#include "session/server_methods.h"
#include "utility/utility_methods.h"
#include "warehouse/warehouse_methods.h"

namespace warehouse {

namespace {

using lists::Bare;
using lists::Fragment;
using lists::Quoted;

// The product's cost: for the inventory's company (ID) when the ERP keeps costs per company, else
// the general one; the parameter is read for every lookup.
const std::vector<Fragment>& CostPart() {
  static const std::vector<Fragment> part{
      lists::WhenParameter("AO_UTILIZA_CUSTO_INDIVIDUAL_EMPRESA", "S",
                           {" PCK_VENDA.F_CALCULA_CUSTO_PRODUTO(P.CD_PRODUTO,'S',NULL,", Quoted("ID"), ") VL_CUSTO,"},
                           {" PCK_VENDA.F_CALCULA_CUSTO_PRODUTO(P.CD_PRODUTO,'S',NULL,NULL) VL_CUSTO, "})};
  return part;
}

// The account, the shelf address in the inventory's stock place, the group and the manufacturer.
const std::vector<Fragment>& MiddlePart() {
  static const std::vector<Fragment> part{"        PP.DS_PLANO_CONTAS, ",
                                          "        SUBSTR(PCK_VENDA.F_PRODUTO_ENDERECO_EMPRESA(P.CD_PRODUTO, ",
                                          Bare("CD_ESTOQUE"),
                                          "), 1,25) ENDERECO, ",
                                          "        G.DS_GRUPO, ",
                                          "        PCK_MOBILE.F_RETORNA_FABRICANTE(P.CD_PRODUTO) NOME_FABRICANTE "};
  return part;
}

// The four lookups in the order they are tried.
const std::vector<std::vector<Fragment>>& Lookups() {
  using lists::Joined;
  static const std::vector<std::vector<Fragment>> lookups{
      // 1: a package bar code of a product registered for the stock place; the package's quantity.
      Joined({{" SELECT EP.CODIGO_BARRA CODIGO,         P.CD_PRODUTO,         P.NO_PRODUTO,         "
               "P.CD_PRODUTO_ORIGINAL, "},
              CostPart(),
              {"  U.DS_UNIDADE, ", "        P.UNIDADE_ESTOQUE, ", "        EP.QUANTIDADE QTD, "},
              MiddlePart(),
              {"   FROM PRODUTO P INNER JOIN UNIDADES U ON P.UNIDADE_ESTOQUE = U.CD_UNIDADE ",
               "                  INNER JOIN EMBALAGEM_PRODUTO EP ON P.CD_PRODUTO = EP.CD_PRODUTO ",
               "                  INNER JOIN PRODUTO_ESTOQUE PE ON P.CD_PRODUTO = PE.CD_PRODUTO AND PE.CD_ESTOQUE = ",
               Quoted("CD_ESTOQUE"),
               "                  INNER JOIN PLANO_CONTAS_PRODUTO PP ON P.CD_PLANO_CONTAS_PRODUTO = "
               "PP.CD_PLANO_CONTAS_PRODUTO ",
               "                  INNER JOIN GRUPO G ON P.CD_GRUPO = G.CD_GRUPO ", "  WHERE P.ATIVO = 'S' ",
               "    AND EP.CODIGO_BARRA = ", Quoted("vCodigoBusca")}}),
      // 2: a further bar code of a product registered for the stock place; quantity 1.
      Joined({{" SELECT CB.CODIGO_BARRA CODIGO,         P.CD_PRODUTO,         P.NO_PRODUTO,         "
               "P.CD_PRODUTO_ORIGINAL, "},
              CostPart(),
              {"  U.DS_UNIDADE, ", "        P.UNIDADE_ESTOQUE, ", "        1 QTD, "},
              MiddlePart(),
              {"   FROM PRODUTO P INNER JOIN UNIDADES U ON P.UNIDADE_ESTOQUE = U.CD_UNIDADE ",
               "                  INNER JOIN CODIGO_BARRA CB ON P.CD_PRODUTO = CB.CD_PRODUTO  ",
               "                  INNER JOIN PRODUTO_ESTOQUE PE ON P.CD_PRODUTO = PE.CD_PRODUTO AND PE.CD_ESTOQUE = ",
               Quoted("CD_ESTOQUE"),
               "                  INNER JOIN PLANO_CONTAS_PRODUTO PP ON P.CD_PLANO_CONTAS_PRODUTO = "
               "PP.CD_PLANO_CONTAS_PRODUTO ",
               "                  INNER JOIN GRUPO G ON P.CD_GRUPO = G.CD_GRUPO ", "  WHERE P.ATIVO = 'S' ",
               "    AND CB.CODIGO_BARRA = ", Quoted("vCodigoBusca")}}),
      // 3: a serial number, of any stock place; quantity 1.
      Joined({{" SELECT N.CD_NUMERO_SERIE CODIGO,         P.CD_PRODUTO,         P.NO_PRODUTO,         "
               "P.CD_PRODUTO_ORIGINAL, "},
              CostPart(),
              {"  U.DS_UNIDADE, ", "        P.UNIDADE_ESTOQUE, ", "        1 QTD,  "},
              MiddlePart(),
              {" FROM NUMERO_DE_SERIE N INNER JOIN PRODUTO P ON N.CD_PRODUTO = P.CD_PRODUTO  ",
               "                        INNER JOIN UNIDADES U ON P.UNIDADE_ESTOQUE = U.CD_UNIDADE ",
               "                        INNER JOIN PLANO_CONTAS_PRODUTO PP ON P.CD_PLANO_CONTAS_PRODUTO = "
               "PP.CD_PLANO_CONTAS_PRODUTO ",
               "                        INNER JOIN GRUPO G ON P.CD_GRUPO = G.CD_GRUPO ", "  WHERE P.ATIVO = 'S' ",
               "    AND N.CD_NUMERO_SERIE = ", Quoted("vCodigoBusca")}}),
      // 4: the product code, original code, additional code or own bar code; quantity 1.
      Joined({{" SELECT P.CD_PRODUTO,         P.NO_PRODUTO,         P.CD_PRODUTO_ORIGINAL, "},
              CostPart(),
              {" U.DS_UNIDADE, ", "        P.UNIDADE_ESTOQUE, ", "        1 QTD,  "},
              MiddlePart(),
              {"   FROM PRODUTO P INNER JOIN UNIDADES U ON P.UNIDADE_ESTOQUE = U.CD_UNIDADE ",
               "                  INNER JOIN PLANO_CONTAS_PRODUTO PP ON P.CD_PLANO_CONTAS_PRODUTO = "
               "PP.CD_PLANO_CONTAS_PRODUTO ",
               "                  INNER JOIN GRUPO G ON P.CD_GRUPO = G.CD_GRUPO ", "  WHERE P.ATIVO = 'S' ",
               "    AND ((P.CD_PRODUTO = ", Quoted("vCodigoBusca"), ") OR ", "         (P.CD_PRODUTO_ORIGINAL = ",
               Quoted("vCodigoBusca"), ") OR ", "         (P.CD_PRODUTO_ADICIONAL = ", Quoted("vCodigoBusca"), ") OR ",
               "         (P.CODIGO_BARRA = ", Quoted("vCodigoBusca"), "))"}}),
  };
  return lookups;
}

// PInsereProdutoLeitor: the quantity added to the inventory's item of the product (a count the ERP
// left empty counts as 0), or a new item holding it; then the product is blocked by the inventory.
void PInsereProdutoLeitor(session::TServerMethods1& module, std::string_view vNrInventario,
                          const std::string& vCdProduto, const std::string& vCdUnidade, double vQtd, double vVlCusto) {
  db::Query& QAux = module.QAux;
  const std::string produto = db::QuotedStr(vCdProduto);
  const std::string inventario = db::QuotedStr(vNrInventario);
  QAux.Close();
  QAux.Open(" SELECT *    FROM ITENS_INVENTARIO_ESTOQUE   WHERE NR_INVENTARIO = " + inventario +
            "    AND CD_PRODUTO = " + produto);
  if (QAux.rowCount() > 0) {
    const std::string nreg = QAux.row(0).Text("NREG");
    QAux.Close();
    QAux.Execute(
        "UPDATE ITENS_INVENTARIO_ESTOQUE SET QTD_CONTADA = NVL(QTD_CONTADA, 0) + :vQTD,  QTD_CONFERIDA = "
        "NVL(QTD_CONFERIDA, 0) + :vQTD, DT_MOBILE = SYSDATE  WHERE NREG = " +
            db::QuotedStr(nreg),
        {{"vQTD", db::Value::Float(vQtd)}});
  } else {
    QAux.Close();
    QAux.Execute(
        "INSERT INTO ITENS_INVENTARIO_ESTOQUE   (NR_INVENTARIO,   CD_PRODUTO,   CD_PRODUTO_DISPLAY,   "
        "UNIDADE_ESTOQUE,   QTD_CONTADA,   VL_CUSTO,   AUTORIZADO,   QTD_CONFERIDA,   DT_MOBILE)  VALUES (" +
            inventario + ", " + produto + ", " + produto + ", " + db::QuotedStr(vCdUnidade) + ", " + " :vQTD, " +
            " :vCUSTO, " + " 'N', " + " :vQTD, " + " SYSDATE) ",
        {{"vQTD", db::Value::Float(vQtd)}, {"vCUSTO", db::Value::Float(vVlCusto)}});
  }
  QAux.Close();
  QAux.Execute(BloqueiaProduto(vNrInventario, vCdProduto));
}

}  // namespace

bool RetornaQtdProdutoInventario(session::TServerMethods1& module, std::string_view vCodigoBusca,
                                 std::string_view vNrInventario) {
  db::Query busca(module.FDConnection());
  busca.Open(
      " SELECT I.CD_ESTOQUE, E.ID     FROM INVENTARIO_ESTOQUE I INNER JOIN ESTOQUE E ON I.CD_ESTOQUE = E.CD_ESTOQUE   "
      "WHERE I.NR_INVENTARIO = " +
      db::QuotedStr(vNrInventario));
  // The values the lookups splice: the code and the inventory's stock place (empty when there is no
  // such inventory, which the lookups refuse as no number).
  const std::vector<std::pair<std::string, std::string>> values{
      {"vCodigoBusca", std::string(vCodigoBusca)},
      {"CD_ESTOQUE", busca.rowCount() == 0 ? std::string() : busca.row(0).Text("CD_ESTOQUE")},
      {"ID", busca.rowCount() == 0 ? std::string() : busca.row(0).Text("ID")}};
  const lists::FragmentValues fragmentValues{
      .value = [&values](std::string_view name) -> const std::string& {
        for (const auto& [key, value] : values) {
          if (key == name) return value;
        }
        throw std::logic_error("inventory lookup names an unknown value: " + std::string(name));
      },
      .parameter = [&module](std::string_view key) { return utility::Checa_Parametro(module, key, false); }};

  bool result = false;
  std::string sql;
  for (const std::vector<Fragment>& lookup : Lookups()) {
    sql.clear();
    lists::AppendFragments(lookup, fragmentValues, sql);
    // AbreFecha: only a lookup that names exactly one product counts.
    busca.Close();
    busca.Open(sql);
    if (busca.rowCount() == 1) {
      const db::Row produto = busca.row(0);
      PInsereProdutoLeitor(module, vNrInventario, produto.Text("CD_PRODUTO"), produto.Text("UNIDADE_ESTOQUE"),
                           db::AsFloat(produto["QTD"]), db::AsFloat(produto["VL_CUSTO"]));
      result = true;
      break;
    }
  }
  busca.Close();
  return result;
}

}  // namespace warehouse
