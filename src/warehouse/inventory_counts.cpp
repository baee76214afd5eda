// The inventory's counts set outright: one item's count by its NREG (AtualizaProdutoInventario, each
// statement committing by itself), and the upload of a device's whole count (SincronizarInventario,
// one transaction per call).
#include <exception>
#include <string>

#include "db/error.h"
#include "db/query.h"
#include "db/sql_text.h"
#include "db/value.h"
#include "session/methods.h"
#include "session/server_methods.h"
#include "transfer/converters.h"
#include "uploads/upload.h"
#include "warehouse/warehouse_methods.h"

namespace warehouse {

std::string BloqueiaProduto(std::string_view vNrInventario, std::string_view vCdProduto) {
  return "UPDATE PRODUTO SET BLOQUEADO = " + db::QuotedStr("I-" + std::string(vNrInventario)) +
         " WHERE CD_PRODUTO = " + db::QuotedStr(vCdProduto);
}

namespace {

// The quantity the device typed, as the database reads a number text under the Brazilian settings
// (decimal comma; "7,5" is 7.5); empty is null. Anything else is refused as the database refuses it.
db::Value Quantidade(std::string_view vQuantidade) {
  if (vQuantidade.empty()) return db::Value();
  db::Value quantidade;
  if (!db::Value::TryNumber(vQuantidade, quantidade)) {
    throw db::Error("'" + std::string(vQuantidade) + "' is not a valid number", "22018");
  }
  return quantidade;
}

}  // namespace

// Both the counted and the checked quantity become vQuantidade; the product is blocked by the
// inventory also when no item has that NREG. An error (a quantity that is no number) gives false
// and leaves what already ran.
bool AtualizaProdutoInventario(session::TServerMethods1& module, std::string_view vNreg, std::string_view vNrInventario,
                               std::string_view vCdProduto, std::string_view vQuantidade) {
  try {
    module.FDConnection();
    db::Query& QAux = module.QAux;
    QAux.Close();
    QAux.Execute(
        "UPDATE ITENS_INVENTARIO_ESTOQUE SET QTD_CONTADA = :vQTD,  QTD_CONFERIDA = :vQTD, DT_MOBILE = SYSDATE  WHERE "
        "NREG = " +
            db::QuotedStr(vNreg),
        {{"vQTD", Quantidade(vQuantidade)}});
    QAux.Close();
    QAux.Execute(BloqueiaProduto(vNrInventario, vCdProduto));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

namespace {

namespace TInventario_conferido = transfer::TInventario_conferido;

const uploads::Description& InventarioDescription() {
  static const uploads::Description description{
      "SincronizarInventario", "Criando variáveis para receber conferência de inventário...",
      "Lista inventário preenchido não associada!",
      transfer::ClassId::TListaInventario_conferido};
  return description;
}

// Every item of the product in the inventory gets the count; the later of two entries wins. The
// product's block is left as it is, and no commit line is written.
class InventarioUpload final : public uploads::Upload {
 public:
  uploads::Outcome Work(uploads::Context& context, transfer::List& list) override {
    db::Query query(context.connection());
    for (const transfer::Record* record : list.items()) {
      const transfer::Record& contagem = uploads::Present(record);
      const std::string quantidade = db::QuotedStr(contagem.Get(TInventario_conferido::FQuantidade));
      query.Close();
      query.Execute(" UPDATE ITENS_INVENTARIO_ESTOQUE SET    QTD_CONTADA = " + quantidade +
                    "   ,QTD_CONFERIDA = " + quantidade + "   ,DT_MOBILE = SYSDATE " +
                    " WHERE CD_PRODUTO = " + db::QuotedStr(contagem.Get(TInventario_conferido::FCd_Produto)) +
                    " AND NR_INVENTARIO = " + db::QuotedStr(contagem.Get(TInventario_conferido::FNr_Inventario)));
    }
    return {true, {}};
  }
};

}  // namespace

void RegisterInventoryUpload(rpc::Registry& registry) {
  uploads::Publish(registry, "SincronizarInventario", [](session::TServerMethods1& module, rpc::Call& call) {
    InventarioUpload upload;
    return rpc::Result::Boolean(uploads::Run(module, call, InventarioDescription(), upload));
  });
}

}  // namespace warehouse
