// The client list's 500-client page (each client with 2 addresses and 1 contact) served over HTTP,
// against the same statements fetched directly over ODBC and written as the same JSON; the cost of
// the two nested statements per client; and what fetching the nested rows of the whole page at once
// (one address and one contact statement per page, the frame's nestedPerPage option) costs instead.
//
// Needs the stand-in cluster: scripts/erp-cluster.sh start && source .state/erp/env, then
//   build/bench/sales/sales_bench [iterations]
// It creates and drops its own database and log folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "db/query.h"
#include "db/sql_text.h"
#include "db/value.h"
#include "rpc_client.h"
#include "sales/sales_methods.h"
#include "session/server_methods.h"
#include "test_server.h"
#include "transfer/converters.h"

namespace {

using bench::Check;
using bench::Median;

// The nested statement for all the page's clients at once: "... AND E.CD_CLIENTE IN ('1', '2', ...)".
std::string ForAll(const lists::NestedRows& nested, const std::vector<std::string>& codes) {
  // Everything from the last '=' of the nested head on is replaced by an IN list: a head ending
  // "E.CD_CLIENTE = " with codes 1 and 2 becomes "E.CD_CLIENTE IN ('1', '2')"; unlike the
  // per-client statement, no tail follows the list.
  std::string head(nested.head);
  std::string sql = head.substr(0, head.rfind('=')) + "IN (";
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i) sql += ", ";
    sql += db::QuotedStr(codes[i]);
  }
  return sql + ")";
}

}  // namespace

int main(int argc, char** argv) {
  // Defaults to 30 timed calls per variant; anything below 1 becomes 1.
  const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  rpctest::TestServerOptions options;
  options.registry = [](rpc::Registry& registry) { sales::RegisterSalesMethods(registry); };
  rpctest::TestServer server(options);
  // Seeds 500 clients, all assigned to operator 1 for mobile, each with one delivery address, one
  // billing address and one contact.
  server.erp().Exec(
      "INSERT INTO operador (cd_operador, no_operador) VALUES (1, 'Ana');"
      "INSERT INTO tipo_de_cliente (tp_cliente, limite_desconto_pecas) VALUES ('F', 5);"
      "INSERT INTO categoria_cotacao_orcamento (cd_categoria, ds_categoria) VALUES (1, 'Varejo');"
      "INSERT INTO tipo_de_endereco (tp_endereco, ds_endereco) VALUES ('E', 'Entrega'), ('C', 'Cobrança');"
      "INSERT INTO cliente (cd_cliente, no_cliente, sobrenome, apelido, cpf, telefone, celular, email, tp_cliente)"
      "  SELECT g, 'Cliente', 'Número ' || g, 'Loja ' || g, lpad(g::text, 11, '0'), '(19) 3333-4444',"
      "         '(19) 99999-8888', 'cliente' || g || '@exemplo.com.br', 'F' FROM generate_series(1, 500) g;"
      "INSERT INTO cliente_categoria_operador (cd_operador, cd_categoria, cd_cliente, ao_mobile)"
      "  SELECT 1, 1, g, 'S' FROM generate_series(1, 500) g;"
      "INSERT INTO endereco (nreg, cd_cliente, ds_endereco, nr_endereco, bairro, cep, cidade, estado, tp_endereco)"
      "  SELECT g * 10 + n, g, 'Rua das Palmeiras', (g + n)::text, 'Centro', '13000-000', 'Campinas', 'SP',"
      "         CASE n WHEN 1 THEN 'E' ELSE 'C' END FROM generate_series(1, 500) g CROSS JOIN generate_series(1, 2) n;"
      "INSERT INTO contato (nreg, cd_cliente, no_contato, telefone, email)"
      "  SELECT g, g, 'Roberto', '(19) 3333-5555', 'compras' || g || '@exemplo.com.br' FROM generate_series(1, 500) g");
  server.erp().Analyze();

  const lists::PagedList& list = sales::ClienteList();
  // One page of rows 1 to 500 for operator 1; the same statement text feeds the direct and
  // set-based runs, so they query what the frame queries.
  const lists::ListArgs args{.vTipo = "I", .vInicio = 1, .vFim = 500, .texts = {{"vData", ""}, {"vCd_Operador", "1"}}};
  const std::string statement = lists::BuildStatement(list, args);
  const std::string target = rpctest::RestPath("GetJSONListaCliente", {"", "1", "I", "1", "500"});
  rpctest::HttpClient client(server.http());
  // The benchmark's own connection, apart from the module's, for the hand-written variants.
  auto connection = server.erp().Connect();

  // A session module, so that the frame runs in the process with no HTTP in the path.
  const std::unique_ptr<session::TServerMethods1> ownModule = server.SessionModule();
  session::TServerMethods1& module = *ownModule;

  std::size_t bytes = 0;
  std::vector<double> nestedMs;  // the nested statements' share of each direct run
  // Keeps the first reply's session for later calls and records the body size of the last call for
  // the report.
  const auto http = [&] {
    rpctest::HttpReply reply = client.Get(target);
    Check(reply.status == 200, reply.body.c_str());
    if (client.session.empty()) client.session = reply.sessionId();
    bytes = reply.body.size();
  };
  const auto inProcess = [&] {
    std::unique_ptr<transfer::List> result = lists::RunList(module, list, args);
    Check(transfer::ToJSON(result.get()).size() > 1000, "JSON");
  };
  // A copy of the list with only nestedPerPage changed, so both in-process variants share fields
  // and statements.
  lists::PagedList perPage = list;
  perPage.nestedPerPage = true;
  const auto inProcessPerPage = [&] {
    std::unique_ptr<transfer::List> result = lists::RunList(module, perPage, args);
    Check(transfer::ToJSON(result.get()).size() > 1000, "JSON");
  };
  // What the frame does, by hand: the page, then per client its addresses and its contacts.
  const auto direct = [&] {
    db::Query query(*connection);
    query.Open(statement);
    transfer::List result(list.listClass);
    db::Query nested(*connection);
    // Sums the time of every nested statement and fill for this run; with 500 clients and the two
    // nested lists that is 1000 statements, the figure the report divides by.
    double nestedTime = 0;
    lists::FillRows(
        query, list.fields, [&]() -> transfer::Record& { return result.Add(); },
        [&](std::size_t row, transfer::Record& element) {
          const auto start = std::chrono::steady_clock::now();
          for (const lists::NestedRows& rows : list.nested) {
            // Each statement is the head, this client's quoted key and the tail, run once per
            // client for each nested list.
            nested.Open(std::string(rows.head) + db::QuotedStr(query.row(row).Text(rows.keyColumn)) +
                        std::string(rows.tail));
            lists::FillRows(nested, rows.fields, [&]() -> transfer::Record& { return result.Add(element, rows.into); });
          }
          nestedTime += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        });
    Check(result.items().size() == 500, "500 clients");
    Check(transfer::ToJSON(&result).size() > 1000, "JSON");
    nestedMs.push_back(nestedTime);
  };
  // The same rows with one statement per nested list for the whole page, given to each client by code.
  const auto setBased = [&] {
    db::Query query(*connection);
    query.Open(statement);
    std::vector<std::string> codes;
    // codes[i] pairs with elements[i] below only as long as FillRows visits each page row once and
    // in order.
    for (std::size_t row = 0; row < query.rowCount(); ++row) codes.push_back(query.row(row).Text("CD_CLIENTE"));
    transfer::List result(list.listClass);
    std::vector<transfer::Record*> elements;
    lists::FillRows(
        query, list.fields, [&]() -> transfer::Record& { return result.Add(); },
        [&](std::size_t, transfer::Record& element) { elements.push_back(&element); });
    for (const lists::NestedRows& rows : list.nested) {
      db::Query nested(*connection);
      nested.Open(ForAll(rows, codes));
      // A multimap keeps every nested row of a client, such as its two addresses; the rendered key
      // must be the same text as the page codes for equal_range to find them.
      std::multimap<std::string, std::size_t> byCode;
      const std::size_t key = nested.ColumnIndex(rows.keyColumn);
      for (std::size_t row = 0; row < nested.rowCount(); ++row)
        byCode.emplace(db::RenderForDevice(nested.at(row, key)), row);
      for (std::size_t i = 0; i < elements.size(); ++i) {
        auto [from, to] = byCode.equal_range(codes[i]);
        for (auto it = from; it != to; ++it) {
          transfer::Record& child = result.Add(*elements[i], rows.into);
          for (const lists::ColumnField& f : rows.fields) {
            child.Set(f.field, db::RenderForDevice(nested.at(it->second, nested.ColumnIndex(f.column))));
          }
        }
      }
    }
    Check(transfer::ToJSON(&result).size() > 1000, "JSON");
  };

  // Results come back in the order of the callables (HTTP, direct, set-based, frame, frame per
  // page), while the report prints them in another order, so m[3] is the in-process frame.
  const std::vector<double> m = bench::MeasureInTurn(iterations, {http, direct, setBased, inProcess, inProcessPerPage});
  std::printf("client list, 500-client page (2 addresses, 1 contact each), %zu bytes; median of %d calls (ms)\n", bytes,
              iterations);
  std::printf("  over HTTP (frame, per-row nested statements, log)   %8.1f\n", m[0]);
  std::printf("  the frame in the process (no HTTP)                  %8.1f\n", m[3]);
  std::printf("  direct ODBC, same statements, same JSON             %8.1f   HTTP / direct %.2f\n", m[1], m[0] / m[1]);
  // The median of the nested time over the direct runs only, one sample per run.
  const double nested = Median(nestedMs);
  std::printf("  of which the 1000 nested statements (median)        %8.1f   %.3f ms per statement\n", nested,
              nested / 1000);
  // A ratio above 1 means fetching the nested rows per page is faster than fetching them per
  // client.
  std::printf("  direct ODBC, nested rows fetched per page (2 stmts) %8.1f   per-row / per-page %.2f\n", m[2],
              m[1] / m[2]);
  std::printf("  the frame in the process, nested fetched per page   %8.1f\n", m[4]);
  return 0;
}
