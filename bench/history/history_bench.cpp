// A 500-document page of the history list (100 clients with five closed counter sales each, every
// sale with two product lines) served over HTTP, against the same statements fetched directly over
// ODBC and written as the same JSON; and the translator's first-run cost for the history statements
// (the document statement, one document's product statement, the named queries).
//
// Needs the stand-in cluster: scripts/erp-cluster.sh start && source .state/erp/env, then
//   build/bench/history/history_bench [iterations]
// It creates and drops its own database and log folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "db/query.h"
#include "db/translator/translator.h"
#include "db/value.h"
#include "history/history_fragments.h"
#include "history/history_methods.h"
#include "queries/named_query.h"
#include "rpc_client.h"
#include "session/server_methods.h"
#include "test_server.h"
#include "transfer/converters.h"
#include "transfer/schema.h"

namespace {

using bench::Check;
using bench::Median;
using bench::Milliseconds;

}  // namespace

// Seeds the ERP, times the served page against a hand-built copy of it in alternating turns, then
// times the translation of each history statement with and without the cache.
int main(int argc, char** argv) {
  // With no argument there are 20 rounds. A non-numeric, zero or negative argument makes atoi give
  // 0 or less, which max raises to 1, so every median has at least one sample.
  const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  rpctest::TestServerOptions options;
  // The hook adds the named-query and history methods to the test server's registry.
  options.registry = [](rpc::Registry& registry) {
    queries::RegisterQueriesMethods(registry);
    history::RegisterHistoryMethods(registry);
  };
  rpctest::TestServer server(options);
  // Sale numbers are c * 10 + s and stay unique because s is below 10 (client 3, sale 2 gives 32).
  // Item keys are sale * 2 + p (sale 32 gives 65 and 66), so 500 sales carry 1000 lines. The index
  // on nr_venda and ANALYZE give the per-document product statements an index and fresh
  // statistics.
  server.erp().Exec(
      "INSERT INTO stand_in_data_atual VALUES ('2026-06-15 10:00:00');"
      "INSERT INTO parametro (chave, valor) VALUES ('QUANTIDADE_DIA_HISTORICO_PEDIDOS', '30'),"
      "  ('AO_UTILIZA_INTEGRACAO_TALMO', 'N');"
      "INSERT INTO operador (cd_operador, no_operador) VALUES (1, 'Ana');"
      "INSERT INTO categoria_cotacao_orcamento (cd_categoria, ds_categoria) VALUES (1, 'Varejo');"
      "INSERT INTO cliente (cd_cliente, no_cliente) SELECT g, 'Cliente ' || g FROM generate_series(1, 100) g;"
      "INSERT INTO cliente_categoria_operador (cd_operador, cd_categoria, cd_cliente, ao_mobile)"
      "  SELECT 1, 1, g, 'S' FROM generate_series(1, 100) g;"
      "INSERT INTO produto (cd_produto, no_produto, tipo_composicao) VALUES ('P1', 'Farinha', 'N'), ('P2', 'Sal', 'N');"
      "INSERT INTO vendas_balcao (nr_venda, cd_cliente, data, dt_encerramento, vl_total_liquido, vl_total_pecas)"
      "  SELECT c * 10 + s, c, '2026-06-01', '2026-06-10', 100 + s, 100 + s"
      "    FROM generate_series(1, 100) c CROSS JOIN generate_series(1, 5) s;"
      "INSERT INTO itens_venda_balcao (nreg, nr_venda, cd_produto, qtd_produto, quantidade, vl_unitario_acrescimo,"
      "                                qtd_devolucao)"
      "  SELECT (c * 10 + s) * 2 + p, c * 10 + s, 'P' || p, 2, 2, 25, 0"
      "    FROM generate_series(1, 100) c CROSS JOIN generate_series(1, 5) s CROSS JOIN generate_series(1, 2) p;"
      "CREATE INDEX ON itens_venda_balcao (nr_venda); ANALYZE");

  // The direct path reuses this list's statement, field map and class, so both sides build the
  // same rows.
  const lists::PagedList& list = history::Historico_PedidoList();
  // Rows 1 to 500 cover all 500 seeded sales in one page.
  lists::ListArgs args{.vTipo = "I",
                       .vInicio = 1,
                       .vFim = 500,
                       .texts = {{"vData", ""}, {"vCd_Operador", "1"}, {"vCd_Cliente", ""}, {"vTipo", "I"}}};
  // Built once outside the timing, so the direct side measures only running it.
  const std::string statement = lists::BuildStatement(list, args);
  // The path carries the same operator, type and page bounds as args, so the server is asked for
  // the same page.
  const std::string target =
      rpctest::RestPath("GetJSONListaHistorico_Pedido", {"15/06/2026", "1", "null", "I", "1", "500"});
  rpctest::HttpClient client(server.http());
  auto connection = server.erp().Connect();
  // The TIPO, CODIGO and NR_NOTA placeholders in these fragments are filled per document through
  // fragmentValues below.
  const std::vector<lists::Fragment> products = history::DocumentItems("TIPO", "CODIGO", "NR_NOTA", {});
  const std::string integration = "N";

  // Size of the last HTTP body, kept for the printout.
  std::size_t bytes = 0;
  const auto http = [&] {
    rpctest::HttpReply reply = client.Get(target);
    Check(reply.status == 200, reply.body.c_str());
    // The first reply's session is kept, so every later call reuses that one session.
    if (client.session.empty()) client.session = reply.sessionId();
    bytes = reply.body.size();
  };
  // What the list does, by hand: the page, then per document its products, money texts and JSON.
  const auto direct = [&] {
    // A fresh query per call, while the connection stays open across calls.
    db::Query query(*connection);
    query.Open(statement);
    transfer::List result(list.listClass);
    // One items query serves all 500 documents; it is closed and reopened for each one.
    db::Query items(*connection);
    std::vector<std::pair<std::string_view, std::string>> values;
    // The lookup returns a reference into values. Each row replaces values before appending its
    // fragments, so the reference holds for as long as the append uses it.
    const lists::FragmentValues fragmentValues{.value = [&](std::string_view name) -> const std::string& {
                                                 for (const auto& [key, value] : values) {
                                                   if (key == name) return value;
                                                 }
                                                 // A name outside the three keys has no string to
                                                 // refer to, so the process aborts.
                                                 std::abort();
                                               },
                                               .parameter = [&](std::string_view) { return integration; }};
    // The list's field map fills the plain columns of each new record; this callback adds the
    // columns that need formatting and the nested products.
    lists::FillRows(
        query, list.fields, [&]() -> transfer::Record& { return result.Add(); },
        [&](std::size_t row, transfer::Record& element) {
          using namespace transfer::THistorico_Pedido;
          // Money columns are read as floats and turned into text by MoneyText.
          element.Set(FValor, history::MoneyText(db::AsFloat(query.at(row, "VALOR"))));
          element.Set(FVl_Devolucao, history::MoneyText(db::AsFloat(query.at(row, "VL_DEVOLUCAO"))));
          element.Set(FVl_Conferido, history::MoneyText(db::AsFloat(query.at(row, "VL_CONFERIDO"))));
          element.Set(FVl_Produto, history::MoneyText(db::AsFloat(query.at(row, "VL_PRODUTO"))));
          // NR_NOTA passes through an integer, so 0 renders as "0"; TIPO and CODIGO are rendered
          // as the device gets them.
          values = {{"TIPO", db::RenderForDevice(query.at(row, "TIPO"))},
                    {"CODIGO", db::RenderForDevice(query.at(row, "CODIGO"))},
                    {"NR_NOTA", std::to_string(db::AsInteger(query.at(row, "NR_NOTA")))}};
          std::string sql;
          lists::AppendFragments(products, fragmentValues, sql);
          // Closing first lets the same query object take the next document's statement.
          items.Close();
          items.Open(sql);
          namespace I = transfer::THistorico_Pedido_Itens;
          // Each product row becomes a record nested under the document's items field, not a
          // top-level entry.
          lists::FillRows(
              items,
              {{"CD_PRODUTO", I::FCd_Produto},
               {"NO_PRODUTO", I::FNo_Produto},
               {"QUANTIDADE", I::FQuantidade},
               {"QTD_DEVOLUCAO", I::FQtd_Devolucao}},
              [&]() -> transfer::Record& { return result.Add(element, FHistorico_Pedido_Itens); },
              [&](std::size_t at, transfer::Record& item) {
                item.Set(I::FValor_Unitario, history::MoneyText(db::AsFloat(items.at(at, "VL_UNITARIO"))));
                item.Set(I::FValor_Total, history::MoneyText(db::AsFloat(items.at(at, "VL_TOTAL"))));
              });
        });
    // Exactly the 500 seeded sales must come back; otherwise the two timings would compare
    // different work.
    Check(result.items().size() == 500, "500 documents");
    // A page of 500 documents is far above 1000 bytes, so a shorter text means the rendering
    // produced too little.
    Check(transfer::ToJSON(&result).size() > 1000, "JSON");
  };
  // Medians come back in the order the calls are passed: HTTP first, direct second.
  const std::vector<double> medians = bench::MeasureInTurn(iterations, {http, direct});
  std::printf("500-document history page (%zu bytes of JSON), median of %d calls:\n", bytes, iterations);
  std::printf("  over HTTP            %8.1f ms\n", medians[0]);
  std::printf("  direct over ODBC     %8.1f ms\n", medians[1]);
  // A ratio above 1 is the share HTTP adds on top of the direct fetch and rendering.
  std::printf("  HTTP / direct        %8.2f\n", medians[0] / medians[1]);

  // The translator's cost for statements it has not seen (each document's product statement is a
  // new text, so it is paid once per document), and for one it has (the cache).
  struct Statement {
    const char* name;
    std::string text;
  };
  // Values of a single sale, used to build one representative product statement to translate.
  std::vector<std::pair<std::string_view, std::string>> one{
      {"TIPO", "Venda balcão"}, {"CODIGO", "11"}, {"NR_NOTA", "0"}};
  const lists::FragmentValues oneValues{.value = [&](std::string_view name) -> const std::string& {
                                          for (const auto& [key, value] : one) {
                                            if (key == name) return value;
                                          }
                                          std::abort();
                                        },
                                        .parameter = [&](std::string_view) { return integration; }};
  std::string product;
  lists::AppendFragments(products, oneValues, product);
  // Builds a named query's text from vTipo, an empty argument, a "1" argument and three option
  // texts; every parameter it reads is "N".
  const auto named = [](const char* vTipo, const char* o1, const char* o2, const char* o3) {
    queries::QueryArgs a{vTipo, "", "1", o1, o2, o3};
    return queries::BuildStatement(a, [](std::string_view) { return std::string("N"); });
  };
  const std::vector<Statement> statements{
      {"history list page", statement},
      {"one document's products", product},
      {"HISTORICO_PEDIDO_CLIENTE", named("HISTORICO_PEDIDO_CLIENTE", "", "", "")},
      {"HISTORICO_PEDIDO_OPERADOR", named("HISTORICO_PEDIDO_OPERADOR", "15/06/2026", "", "")},
      {"HISTORICO_PEDIDO_OPERADOR_ITENS", named("HISTORICO_PEDIDO_OPERADOR_ITENS", "Venda balcão", "11", "900")},
      {"HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE",
       named("HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE", "Orçamento", "11", "1")},
      {"IMPOSTO_PEDIDO_COTACAO", named("IMPOSTO_PEDIDO_COTACAO", "11", "", "")},
  };
  std::printf("translator, median of %d runs:\n", iterations);
  for (const Statement& s : statements) {
    std::vector<double> uncached, cached;
    // Both variants run in the same iteration, so machine load falls on each alike. A slow first
    // cached call would be a single sample, which the median absorbs once there are several.
    for (int i = 0; i < iterations; ++i) {
      uncached.push_back(Milliseconds([&] { Check(!db::translator::TranslateUncached(s.text).empty(), s.name); }));
      cached.push_back(Milliseconds([&] { Check(!db::TranslateOracleToPostgres(s.text).empty(), s.name); }));
    }
    // Prints each statement's length beside its two medians.
    std::printf("  %-42s %6zu bytes  first run %7.3f ms  cached %7.4f ms\n", s.name, s.text.size(), Median(uncached),
                Median(cached));
  }
  return 0;
}
