// F_Gera_Lote: the lot number of a product from the ERP's lot mask. The mask (parameter
// MASCARA_LOTE, e.g. L-AAMM) holds symbols; each symbol of LOTE_MASCARA has a formula, a statement of
// the ERP's configuration whose first column gives the symbol's value for the product. The symbols
// are replaced one after the other in SIGLA order, each on the result of the ones before; the
// database's REPLACE drops a symbol whose value is empty.
#include <string>
#include <string_view>
#include <vector>

#include "db/error.h"
#include "db/query.h"
#include "db/sql_text.h"
#include "db/value.h"
#include "session/server_methods.h"
#include "utility/utility_methods.h"
#include "warehouse/warehouse_methods.h"

namespace warehouse {

namespace {

constexpr std::string_view kMascara = "SELECT * FROM LOTE_MASCARA ORDER BY SIGLA";
constexpr std::string_view kSubstitui = "SELECT REPLACE(:STRING,:OLD,:NEW) LOTE FROM DUAL";

// The value of one symbol: the formula runs as the ERP stores it, its first parameter (when it
// declares one) receiving the product code. A formula that fails stops the generator: a lot number
// with a symbol left in it must never be stored.
std::string ValorDaSigla(db::Query& aux, const std::string& sigla, const std::string& formula,
                         std::string_view CodProduto) {
  db::Params params;
  const std::vector<std::string> names = db::ParamNames(formula);
  if (!names.empty()) params.Set(names.front(), db::Value::Text(std::string(CodProduto)));
  aux.Close();
  try {
    aux.Open(formula, params);
  } catch (const db::Error& error) {
    throw db::Error("F_Gera_Lote - fórmula da sigla " + sigla + ": " + error.what(), error.sqlstate(),
                    error.nativeError());
  }
  return aux.rowCount() == 0 ? std::string() : db::RenderForDevice(aux.at(0, 0));
}

}  // namespace

std::string F_Gera_Lote(session::TServerMethods1& module, std::string_view CodProduto) {
  std::string lote = utility::Checa_Parametro(module, "MASCARA_LOTE", false);
  db::Query mascara(module.FDConnection());
  db::Query aux(module.FDConnection());
  mascara.Open(kMascara);
  const std::size_t siglaColumn = mascara.ColumnIndex("SIGLA");
  const std::size_t formulaColumn = mascara.ColumnIndex("FORMULA");
  for (std::size_t row = 0; row < mascara.rowCount(); ++row) {
    const std::string sigla = db::RenderForDevice(mascara.at(row, siglaColumn));
    const std::string valor = ValorDaSigla(aux, sigla, db::RenderForDevice(mascara.at(row, formulaColumn)), CodProduto);
    aux.Close();
    aux.Open(kSubstitui,
             {{"STRING", db::Value::Text(lote)}, {"OLD", db::Value::Text(sigla)}, {"NEW", db::Value::Text(valor)}});
    lote = aux.row(0).Text("LOTE");
  }
  return lote;
}

}  // namespace warehouse
