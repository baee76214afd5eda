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
#include "rpc_client.h"
#include "session/server_methods.h"
#include "test_server.h"
#include "transfer/converters.h"

namespace {

struct Medians {
  double http, inProcess, direct;
};

// Runs the three ways in turn, round after round, so that the load of the shared machine falls on
// all of them alike; returns the median of each.
Medians Measure(int iterations, const std::function<void()>& http, const std::function<void()>& inProcess,
                const std::function<void()>& direct) {
  for (int i = 0; i < 3; ++i) {  // warm up: connections, statement cache
    http();
    inProcess();
    direct();
  }
  std::vector<double> times[3];
  const std::function<void()>* ways[3] = {&http, &inProcess, &direct};
  for (int i = 0; i < iterations; ++i) {
    for (int w = 0; w < 3; ++w) {
      const auto start = std::chrono::steady_clock::now();
      (*ways[w])();
      times[w].push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
  }
  double medians[3];
  for (int w = 0; w < 3; ++w) {
    std::sort(times[w].begin(), times[w].end());
    medians[w] = times[w][times[w].size() / 2];
  }
  return {medians[0], medians[1], medians[2]};
}

struct Case {
  const char* name;
  const char* method;
  const lists::PagedList* list;
  std::string vTipo;
  int vInicio, vFim;
};

}  // namespace

int main(int argc, char** argv) {
  const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  rpctest::TestServerOptions options;
  options.registry = [](rpc::Registry& registry) { lists::RegisterAccessLists(registry); };
  rpctest::TestServer server(options);
  // 4 operators x 300 modules = 1200 rows.
  server.erp().Exec(
      "INSERT INTO operador (cd_operador, no_operador, ao_mobile, ao_ativo)"
      "  SELECT g, 'Operador ' || g, 'S', 'S' FROM generate_series(1, 4) g;"
      "INSERT INTO modulo_mobile (cd_modulo_mobile, descricao)"
      "  SELECT g, 'Módulo ' || lpad(g::text, 4, '0') FROM generate_series(1, 300) g;"
      "INSERT INTO operador_modulo_mobile (cd_operador, cd_modulo_mobile)"
      "  SELECT 1 + g % 4, g FROM generate_series(1, 300) g");
  server.erp().Analyze();

  rpctest::HttpClient client(server.http());
  auto connection = server.erp().Connect();
  session::ModuleEnvironment environment;
  const std::string database = server.erp().connectionString();
  environment.credentials = [database] { return config::ConnectionCredentials{"", "", database}; };
  session::TServerMethods1 module(std::move(environment));

  std::printf("median of %d calls of each, interleaved (microseconds)\n", iterations);
  std::printf("%-24s %10s %10s %10s %9s %9s\n", "list", "http", "in-proc", "direct", "http/dir", "proc/dir");
  for (const Case& c : {Case{"modules, 500-row page", "GetJSONListaModulo", &lists::ModuloList(), "I", 1, 500},
                        Case{"modules, 1-row page", "GetJSONListaModulo", &lists::ModuloList(), "I", 1, 1},
                        Case{"dynamic fields, 1 row", "GetJSONListaDinamico", &lists::DinamicoList(), "", 0, 0}}) {
    const bool paged = c.list->paged;
    lists::ListArgs args{
        .vTipo = c.vTipo, .vInicio = c.vInicio, .vFim = c.vFim, .texts = {{"vData", ""}, {"vCd_Operador", "1"}}};
    const std::string target =
        paged ? rpctest::RestPath(c.method, {"", "1", c.vTipo, std::to_string(c.vInicio), std::to_string(c.vFim)})
              : rpctest::RestPath(c.method, {"", "1"});
    const std::string statement = lists::BuildStatement(*c.list, args);
    std::size_t bytes = 0;
    const Medians m = Measure(
        iterations,
        [&] {
          rpctest::HttpReply reply = client.Get(target);
          if (reply.status != 200) {
            std::fprintf(stderr, "HTTP %d: %s\n", reply.status, reply.body.c_str());
            std::exit(1);
          }
          if (client.session.empty()) client.session = reply.sessionId();
          bytes = reply.body.size();
        },
        [&] {
          std::unique_ptr<transfer::List> list = lists::RunList(module, *c.list, args);
          if (transfer::ToJSON(list.get()).size() < 10) std::exit(1);
        },
        [&] {
          db::Query query(*connection);
          query.Open(statement);
          transfer::List list(c.list->listClass);
          lists::FillRows(query, c.list->fields, [&]() -> transfer::Record& { return list.Add(); });
          if (transfer::ToJSON(&list).size() < 10) std::exit(1);
        });
    std::printf("%-24s %10.0f %10.0f %10.0f %9.2f %9.2f   (%zu bytes)\n", c.name, m.http, m.inProcess, m.direct,
                m.http / m.direct, m.inProcess / m.direct, bytes);
  }
  return 0;
}
