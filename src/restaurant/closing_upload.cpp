// SincronizarFechamentoRestaurante: a request to close bills or tables for payment. Each request
// gets a closing code ("@$" + the next number of SEQ_COMESA_CODIGO_BARRA) that the cashier reads,
// with the bills or tables it closes; each of them is blocked so that nothing more is launched on it.
#include <string>

#include "db/sql_text.h"
#include "db/value.h"
#include "restaurant/restaurant_upload.h"
#include "session/methods.h"
#include "transfer/converters.h"
#include "utility/utility_methods.h"

namespace restaurant {

namespace {

namespace TFechamentoRestaurante = transfer::TFechamentoRestaurante;
namespace TItensFechamentoRestaurante = transfer::TItensFechamentoRestaurante;

const uploads::Description& FechamentoDescription() {
  static const uploads::Description description{
      "SincronizarFechamentoRestaurante", "Criando variáveis para receber fechamentos do restaurante...",
      "Lista Fechamento Restaurante não associada!",
      transfer::ClassId::TListaFechamentoRestaurante};
  return description;
}

// The block of a closed bill or table by the restaurant's way of working: per bill ("C", "A") by
// its number, per table ("M") by the table's number; any other way blocks nothing.
std::string_view Bloqueio(std::string_view vAO_TIPO_CONTROLE_RESTAURANTE) {
  if (vAO_TIPO_CONTROLE_RESTAURANTE == "C" || vAO_TIPO_CONTROLE_RESTAURANTE == "A") {
    return "UPDATE COMANDA C  SET C.AO_BLOQUEADA = 'S' WHERE C.NR_COMANDA = :vCOD ";
  }
  if (vAO_TIPO_CONTROLE_RESTAURANTE == "M") {
    return "UPDATE LOCAL_REST C  SET C.AO_BLOQUEADA = 'S' WHERE C.NR_LOCAL_REST = :vCOD ";
  }
  return {};
}

class FechamentoUpload final : public RestaurantUpload {
 public:
  uploads::Outcome Work(uploads::Context& context, transfer::List& list) override {
    const std::string_view bloqueio =
        Bloqueio(utility::Checa_Parametro(context.module(), "AO_TIPO_CONTROLE_RESTAURANTE", false));
    std::string codigo;  // an empty list commits nothing; its line names no closing code
    for (const transfer::Record* record : list.items()) {
      const transfer::Record& fechamento = uploads::Present(record);
      codigo = "@$" + utility::ProximoCodigo(context.module(), "SEQ_COMESA_CODIGO_BARRA");
      Execute(
          "INSERT INTO COMESA_CODIGO_BARRA (   CODIGO,   DT_GERACAO,   AO_MOBILE,   AO_COBRA_COUVERT,   AO_COBRA_TX,   "
          "QTD_PESSOA )  VALUES ( " +
          db::QuotedStr(codigo) + ", " + "  SYSDATE, " + "  'S', " +
          db::QuotedStr(fechamento.Get(TFechamentoRestaurante::FAo_Cobra_Couvert)) + ", " +
          db::QuotedStr(fechamento.Get(TFechamentoRestaurante::FAo_Cobra_Taxa)) + ", " +
          db::QuotedStr(fechamento.Get(TFechamentoRestaurante::FQtd_Pessoa)) + ")");
      for (const transfer::Record* item : fechamento.items(TFechamentoRestaurante::FItensFechamentoRestaurante)) {
        const std::string& comesa = uploads::Present(item).Get(TItensFechamentoRestaurante::FCodigo);
        Execute("INSERT INTO COMESA_CODIGO_BARRA_ITEM (   CODIGO,   COMESA)  VALUES (" + db::QuotedStr(codigo) + ", " +
                db::QuotedStr(comesa) + ")");
        if (!bloqueio.empty()) Execute(bloqueio, {{"vCOD", db::Value::Text(comesa)}});
      }
    }
    return {true, "Commit - Fechamento Restaurante " + codigo + " solicitado com êxito !"};
  }
};

}  // namespace

void RegisterClosingUpload(rpc::Registry& registry) {
  uploads::Publish(registry, "SincronizarFechamentoRestaurante", [](session::TServerMethods1& module, rpc::Call& call) {
    FechamentoUpload upload;
    return rpc::Result::Boolean(uploads::Run(module, call, FechamentoDescription(), upload));
  });
}

}  // namespace restaurant
