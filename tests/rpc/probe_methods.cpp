#include "probe_methods.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/query.h"
#include "session/methods.h"

namespace rpctest {

std::atomic<int> liveProbeLists{0};

namespace {

struct ProbeList {
  ProbeList() { ++liveProbeLists; }
  ~ProbeList() { --liveProbeLists; }
  std::vector<int> items;
};

std::string FirstValue(session::TServerMethods1& module, const std::string& sql) {
  db::Query query(module.FDConnection());
  query.Open(sql, {}, db::Sql::kNative);
  return query.row(0).Text(query.columns()[0].name);
}

}  // namespace

void RegisterProbeMethods(rpc::Registry& registry) {
  session::Publish(registry, "CancelaPedido", [](session::TServerMethods1& module, rpc::Call&) {
    db::Connection& connection = module.FDConnection();
    if (!connection.inTransaction()) connection.Begin();
    connection.ExecuteNative("INSERT INTO rpc_probe (id) VALUES (1)");
    return rpc::Result::Boolean(true);
  });
  session::Publish(registry, "AtualizaProdutoInventario",
                   [](session::TServerMethods1& module, rpc::Call&) -> rpc::Result {
                     db::Connection& connection = module.FDConnection();
                     if (!connection.inTransaction()) connection.Begin();
                     connection.ExecuteNative("INSERT INTO rpc_probe (id) VALUES (2)");
                     throw std::runtime_error("falha depois de gravar");
                   });
  session::Publish(registry, "RetornaSQLItensLogistica", [](session::TServerMethods1& module, rpc::Call&) {
    return rpc::Result::Text(FirstValue(module, "SELECT count(*) FROM rpc_probe"));
  });
  session::Publish(registry, "VerificaStatusComandaMesa", [](session::TServerMethods1& module, rpc::Call&) {
    return rpc::Result::Text(FirstValue(module, "SELECT pg_backend_pid()"));
  });
  session::Publish(registry, "SolicitaFechamentoRestaurante", [](session::TServerMethods1& module, rpc::Call& call) {
    module.P_Gera_Log("Aguardando o banco por " + call.Text("vMensagem") + " s");
    FirstValue(module, "SELECT pg_sleep(" + std::to_string(std::stod(call.Text("vMensagem"))) + ")");
    return rpc::Result::Boolean(true);
  });
  session::Publish(registry, "RetornaQtdProdutoInventario", [](session::TServerMethods1& module, rpc::Call& call) {
    const int lines = std::stoi(call.Text("vNrInventario"));
    for (int i = 1; i <= lines; ++i) module.P_Gera_Log("Linha " + std::to_string(i) + " " + std::string(300, 'x'));
    return rpc::Result::Text(std::to_string(lines));
  });
  session::Publish(registry, "GerarPDF", [](session::TServerMethods1&, rpc::Call& call) {
    const std::string bytes = "%PDF-probe";
    call.SetOut("Size", static_cast<std::int64_t>(bytes.size()));
    return rpc::Result::Stream(bytes);
  });
  session::Publish(registry, "SincronizarPedido", [](session::TServerMethods1&, rpc::Call& call) {
    call.SetOut("vCodigoRetorno", static_cast<std::int64_t>(call.Json("JSONPedido").size()));
    return rpc::Result::Boolean(true);
  });
  session::Publish(registry, "F_Gera_Lote", [](session::TServerMethods1&, rpc::Call& call) -> rpc::Result {
    throw std::runtime_error("falha de teste: " + call.Text("CodProduto"));
  });
  // The list probe publishes the pair the way the list frame does: one body, two answers.
  const auto probeList = [](rpc::Call& call) -> std::string {
    std::unique_ptr<ProbeList> list;
    if (call.Text("vTipo") != "T") {
      list = std::make_unique<ProbeList>();
      for (int i = 1; i <= call.Integer("vFim"); ++i) list->items.push_back(i);
    }
    if (list == nullptr) return "null";
    if (list->items.size() > 3) throw std::runtime_error("lista longa demais para converter");
    std::string json = "{\"FListaModulo\":[";
    for (std::size_t i = 0; i < list->items.size(); ++i) json += (i ? "," : "") + std::to_string(list->items[i]);
    return json + "]}";
  };
  session::Publish(registry, "GetListaModulo", [probeList](session::TServerMethods1&, rpc::Call& call) {
    return rpc::Result::TransferList(probeList(call));
  });
  session::Publish(registry, "GetJSONListaModulo", [probeList](session::TServerMethods1&, rpc::Call& call) {
    return rpc::Result::Json(probeList(call));
  });
}

}  // namespace rpctest
