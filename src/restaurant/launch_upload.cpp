// What a waiter launches: the items consumed on a table or bill with their complements
// (SincronizarLancamento), and the link of a bill to a client (SincronizarControleClienteComanda).
// Each call is one transaction; the codes come from the ERP's sequences, so devices launching on the
// same bill at once never take each other's numbers.
#include <string>

#include "db/query.h"
#include "db/sql_text.h"
#include "restaurant/restaurant_upload.h"
#include "session/methods.h"
#include "transfer/converters.h"
#include "utility/utility_methods.h"

namespace restaurant {

namespace {

namespace TLancamento = transfer::TLancamento;
namespace TItensLancamento = transfer::TItensLancamento;
namespace TItensLancamentoComplemento = transfer::TItensLancamentoComplemento;
namespace TControleClienteComanda = transfer::TControleClienteComanda;

// Both uploads open with the same line.
constexpr std::string_view kAbertura = "Criando variáveis para receber lançamentos do restaurante...";

const uploads::Description& LancamentoDescription() {
  static const uploads::Description description{"SincronizarLancamento", kAbertura, "Lista Lançamento não associada!",
                                                transfer::ClassId::TListaLancamento};
  return description;
}

const uploads::Description& ControleClienteComandaDescription() {
  static const uploads::Description description{
      "SincronizarControleClienteComanda", kAbertura, "Lista ControleClienteComanda não associada!",
      transfer::ClassId::TListaControleClienteComanda};
  return description;
}

// The client control the bill is linked to; empty for a bill without one or no bill at all (a launch
// on a table only).
std::string ControleDaComanda(session::TServerMethods1& module, const std::string& cdComanda) {
  db::Query& QAux = module.QAux;
  QAux.Close();
  QAux.Open(" SELECT CD_CONTROLE_CLIENTE_REST    FROM COMANDA   WHERE CD_COMANDA = " + db::QuotedStr(cdComanda));
  return QAux.rowCount() == 0 ? std::string() : QAux.row(0).Text("CD_CONTROLE_CLIENTE_REST");
}

// Nothing about the bill is checked: a closed or blocked bill takes launches too (the app asks
// VerificaStatusComandaMesa first).
class LancamentoUpload final : public RestaurantUpload {
 public:
  uploads::Outcome Work(uploads::Context& context, transfer::List& list) override {
    std::string lancamento;  // an empty list commits nothing; its line names no launch
    for (const transfer::Record* record : list.items()) {
      const transfer::Record& item = uploads::Present(record);
      lancamento = utility::ProximoCodigo(context.module(), "SEQ_LANCAMENTO_REST");
      const std::string controle = ControleDaComanda(context.module(), item.Get(TLancamento::FCd_Comanda));
      Execute(
          "INSERT INTO LANCAMENTO_REST (   CD_LANCAMENTO_REST,   CD_CLIENTE,   CD_COMANDA,   CD_LOCAL_REST,   "
          "CD_CONTROLE_CLIENTE_REST)  VALUES ( " +
          db::QuotedStr(lancamento) + ", " + db::QuotedStr(item.Get(TLancamento::FCd_Cliente)) + ", " +
          db::QuotedStr(item.Get(TLancamento::FCd_Comanda)) + ", " +
          db::QuotedStr(item.Get(TLancamento::FCd_Local_Rest)) + ", " + db::QuotedStr(controle) + ")");
      for (const transfer::Record* produto : item.items(TLancamento::FItensLancamento)) {
        Item(context, lancamento, uploads::Present(produto));
      }
    }
    return {true, "Commit - Lançamento " + lancamento + " atualizado com êxito !"};
  }

 private:
  void Item(uploads::Context& context, const std::string& lancamento, const transfer::Record& produto) {
    const std::string numero = utility::ProximoCodigo(context.module(), "SEQ_ITENS_LANCAMENTO_REST");
    Execute(
        "INSERT INTO ITENS_LANCAMENTO_REST (   CD_ITENS_LANCAMENTO_REST,   CD_LANCAMENTO_REST,   CD_PRODUTO,   "
        "QUANTIDADE,   CD_LOCAL_REST,   CD_OPERADOR,   OBSERVACAO,   AO_CORTESIA)  VALUES (" +
        db::QuotedStr(numero) + ", " + db::QuotedStr(lancamento) + ", " +
        db::QuotedStr(produto.Get(TItensLancamento::FCd_Produto)) + ", " +
        db::QuotedStr(produto.Get(TItensLancamento::FQtd_Produto)) + ", " +
        db::QuotedStr(produto.Get(TItensLancamento::FCd_Local_Rest)) + ", " +
        db::QuotedStr(produto.Get(TItensLancamento::FCd_Operador)) + ", " +
        db::QuotedStr(produto.Get(TItensLancamento::FObservacao)) + ", " +
        db::QuotedStr(produto.Get(TItensLancamento::FAo_Cortesia)) + ")");
    for (const transfer::Record* complemento : produto.items(TItensLancamento::FItensLancamentoComplemento)) {
      Execute(
          " INSERT INTO ITENS_LANCAMENTO_REST_COMP (    CD_ITENS_LANCAMENTO_REST,    CD_PRODUTO_COMPLEMENTO)  "
          "VALUES ( " +
          db::QuotedStr(numero) + ", " +
          db::QuotedStr(uploads::Present(complemento).Get(TItensLancamentoComplemento::FCd_Produto_Complemento)) + ")");
    }
  }
};

class ControleClienteComandaUpload final : public RestaurantUpload {
 public:
  uploads::Outcome Work(uploads::Context& context, transfer::List& list) override {
    std::string comanda;  // an empty list commits nothing; its line names no bill
    for (const transfer::Record* record : list.items()) {
      const transfer::Record& vinculo = uploads::Present(record);
      const std::string controle = utility::ProximoCodigo(context.module(), "SEQ_CONTROLE_CLIENTE_REST");
      comanda = vinculo.Get(TControleClienteComanda::FCd_Comanda);
      Execute(
          "INSERT INTO CONTROLE_CLIENTE_REST (   CD_CONTROLE_CLIENTE_REST,   CD_CLIENTE,   NO_CLIENTE,   "
          "DINAMICO1,   DINAMICO2)  VALUES ( " +
          db::QuotedStr(controle) + ", " + db::QuotedStr(vinculo.Get(TControleClienteComanda::FCd_Cliente)) + ", " +
          db::QuotedStr(vinculo.Get(TControleClienteComanda::FNo_Cliente)) + ", " +
          db::QuotedStr(vinculo.Get(TControleClienteComanda::FDinamico1)) + ", " +
          db::QuotedStr(vinculo.Get(TControleClienteComanda::FDinamico2)) + ")");
      Execute("UPDATE COMANDA SET CD_CONTROLE_CLIENTE_REST = " + db::QuotedStr(controle) +
              " WHERE CD_COMANDA = " + db::QuotedStr(comanda));
    }
    return {true, "Commit - Comanda " + comanda + " atualizado com êxito !"};
  }
};

}  // namespace

void RegisterLaunchUploads(rpc::Registry& registry) {
  uploads::Publish(registry, "SincronizarLancamento", [](session::TServerMethods1& module, rpc::Call& call) {
    LancamentoUpload upload;
    return rpc::Result::Boolean(uploads::Run(module, call, LancamentoDescription(), upload));
  });
  uploads::Publish(
      registry, "SincronizarControleClienteComanda", [](session::TServerMethods1& module, rpc::Call& call) {
        ControleClienteComandaUpload upload;
        return rpc::Result::Boolean(uploads::Run(module, call, ControleClienteComandaDescription(), upload));
      });
}

}  // namespace restaurant
