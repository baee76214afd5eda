#include "probe_methods.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/query.h"
#include "rpc/list_pair.h"
#include "rpc/server_methods.h"

namespace rpctest {

std::atomic<int> liveProbeLists{0};

namespace {

struct ProbeList {
  ProbeList() { ++liveProbeLists; }
  ~ProbeList() { --liveProbeLists; }
  std::vector<int> items;
};

std::string firstValue(rpc::TServerMethods1& module, const std::string& sql) {
  db::Query query(module.FDConnection());
  query.Open(sql, {}, db::Sql::kNative);
  return query.row(0).Text(query.columns()[0].name);
}

}  // namespace

void registerProbeMethods(rpc::Registry& registry) {
  registry.add("CancelaPedido", [](rpc::TServerMethods1& module, rpc::Call&) {
    db::Connection& connection = module.FDConnection();
    if (!connection.in_transaction()) connection.Begin();
    connection.ExecuteNative("INSERT INTO rpc_probe (id) VALUES (1)");
    return rpc::Result::boolean(true);
  });
  registry.add("RetornaSQLItensLogistica", [](rpc::TServerMethods1& module, rpc::Call&) {
    return rpc::Result::text(firstValue(module, "SELECT count(*) FROM rpc_probe"));
  });
  registry.add("VerificaStatusComandaMesa", [](rpc::TServerMethods1& module, rpc::Call&) {
    return rpc::Result::text(firstValue(module, "SELECT pg_backend_pid()"));
  });
  registry.add("SolicitaFechamentoRestaurante", [](rpc::TServerMethods1& module, rpc::Call& call) {
    firstValue(module, "SELECT pg_sleep(" + std::to_string(std::stod(call.text(1))) + ")");
    return rpc::Result::boolean(true);
  });
  registry.add("GerarPDF", [](rpc::TServerMethods1&, rpc::Call& call) {
    const std::string bytes = "%PDF-probe";
    call.setOut(4, static_cast<std::int64_t>(bytes.size()));
    return rpc::Result::stream(bytes);
  });
  registry.add("SincronizarPedido", [](rpc::TServerMethods1&, rpc::Call& call) {
    call.setOut(1, static_cast<std::int64_t>(call.json(0).size()));
    return rpc::Result::boolean(true);
  });
  registry.add("F_Gera_Lote", [](rpc::TServerMethods1&, rpc::Call& call) -> rpc::Result {
    throw std::runtime_error("falha de teste: " + call.text(0));
  });
  rpc::addListPair<ProbeList>(
      registry, "Modulo",
      [](rpc::TServerMethods1&, rpc::Call& call) -> std::unique_ptr<ProbeList> {
        if (call.text(2) == "T") return nullptr;
        auto list = std::make_unique<ProbeList>();
        for (int i = 1; i <= call.integer(4); ++i) list->items.push_back(i);
        return list;
      },
      [](const ProbeList* list) -> std::string {
        if (list == nullptr) return "null";
        if (list->items.size() > 3) throw std::runtime_error("lista longa demais para converter");
        std::string json = "{\"FListaModulo\":[";
        for (std::size_t i = 0; i < list->items.size(); ++i) json += (i ? "," : "") + std::to_string(list->items[i]);
        return json + "]}";
      });
}

}  // namespace rpctest
