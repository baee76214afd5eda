// The module list served over HTTP against the same statement fetched directly over ODBC and
// rendered into the same JSON, for a 500-row page and for a 1-row page (the fixed cost of a call).
// A third measure runs the frame in the process without HTTP, which splits the difference into the
// transport and the frame's own work (one log line per row).
//
// Needs the stand-in cluster: scripts/erp-cluster.sh start && source .state/erp/env, then
//   build/bench/lists/lists_bench [iterations]
// It creates and drops its own database and log folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "db/query.h"
#include "lists/access_lists.h"
#include "rpc/server_methods.h"
#include "rpc_client.h"
#include "test_server.h"
#include "transfer/converters.h"

namespace {

double MedianMicros(int iterations, const std::function<void()>& work) {
  for (int i = 0; i < 3; ++i) work();  // warm up: connections, statement cache
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(iterations));
  for (int i = 0; i < iterations; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct Case {
  const char* name;
  int vInicio, vFim;
};

}  // namespace

int main(int argc, char** argv) {
  const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  rpctest::TestServerOptions options;
  options.registry = [](rpc::Registry& registry) { lists::registerAccessLists(registry); };
  rpctest::TestServer server(options);
  // 4 operators x 300 modules = 1200 rows.
  server.erp().Exec(
      "INSERT INTO operador (cd_operador, no_operador, ao_mobile, ao_ativo)"
      "  SELECT g, 'Operador ' || g, 'S', 'S' FROM generate_series(1, 4) g;"
      "INSERT INTO modulo_mobile (cd_modulo_mobile, descricao)"
      "  SELECT g, 'Módulo ' || lpad(g::text, 4, '0') FROM generate_series(1, 300) g;"
      "INSERT INTO operador_modulo_mobile (cd_operador, cd_modulo_mobile)"
      "  SELECT 1 + g % 4, g FROM generate_series(1, 300) g");

  rpctest::HttpClient client(server.http());
  auto connection = server.erp().Connect();
  rpc::ModuleEnvironment environment;
  const std::string database = server.erp().connection_string();
  environment.credentials = [database] { return config::ConnectionCredentials{"", "", database}; };
  rpc::TServerMethods1 module(std::move(environment));

  std::printf("module list, median of %d calls (microseconds)\n", iterations);
  std::printf("%-10s %12s %12s %12s %10s %10s\n", "page", "http", "in-process", "direct", "http/dir", "proc/dir");
  for (const Case& c : {Case{"500 rows", 1, 500}, Case{"1 row", 1, 1}}) {
    lists::ListArgs args{.vTipo = "I", .vInicio = c.vInicio, .vFim = c.vFim, .texts = {{"vData", ""}, {"vCd_Operador", "1"}}};
    const std::string target = rpctest::restPath(
        "GetJSONListaModulo", {"", "1", "I", std::to_string(c.vInicio), std::to_string(c.vFim)});
    std::size_t bytes = 0;
    const double http = MedianMicros(iterations, [&] {
      rpctest::HttpReply reply = client.get(target);
      if (reply.status != 200) {
        std::fprintf(stderr, "HTTP %d: %s\n", reply.status, reply.body.c_str());
        std::exit(1);
      }
      if (client.session.empty()) client.session = reply.sessionId();
      bytes = reply.body.size();
    });
    const double inProcess = MedianMicros(iterations, [&] {
      std::unique_ptr<transfer::List> list = lists::RunList(module, lists::ModuloList(), args);
      std::string json = transfer::ModuloToJSON(list.get());
      if (json.size() < 10) std::exit(1);
    });
    const std::string statement = lists::BuildStatement(lists::ModuloList(), args);
    const double direct = MedianMicros(iterations, [&] {
      db::Query query(*connection);
      query.Open(statement);
      transfer::List list(transfer::TListaModulo::Class);
      lists::FillRows(query, lists::ModuloList().fields, [&]() -> transfer::Record& { return list.add(); });
      std::string json = transfer::ModuloToJSON(&list);
      if (json.size() < 10) std::exit(1);
    });
    std::printf("%-10s %12.0f %12.0f %12.0f %10.2f %10.2f   (%zu bytes answered)\n", c.name, http, inProcess, direct,
                http / direct, inProcess / direct, bytes);
  }
  return 0;
}
