/*
 * Builds the history test harness. StartServer registers the queries and history methods on a new
 * test server. HistoryTest::SetUp starts that server, opens an HTTP client on its port and loads
 * kBase into the ERP, so every test begins from the same rows. Pedidos and Itens wrap the two
 * history list calls and always pass the date 15/06/2026, the day kBase sets as today. Integration
 * replaces one ERP parameter, and LogTail trims the server's log to its newest texts.
 */
#include "history_server.h"

#include <algorithm>

#include "history/history_methods.h"
#include "queries/named_query.h"
#include "transfer/schema.h"

namespace historytest {

std::unique_ptr<rpctest::TestServer> StartServer() {
  rpctest::TestServerOptions options;
  options.registry = [](rpc::Registry& registry) {
    queries::RegisterQueriesMethods(registry);
    history::RegisterHistoryMethods(registry);
  };
  return std::make_unique<rpctest::TestServer>(options);
}

// vInicio and vFim travel as decimal text through std::to_string, so the default 0 arrives as "0".
liststest::ListAnswer Pedidos(rpctest::HttpClient& client, const std::string& vCd_Operador,
                              const std::string& vCd_Cliente, const std::string& vTipo, int vInicio, int vFim) {
  return liststest::CallList(
      client, "GetJSONListaHistorico_Pedido",
      {"15/06/2026", vCd_Operador, vCd_Cliente, vTipo, std::to_string(vInicio), std::to_string(vFim)},
      transfer::TListaHistorico_Pedido::Class);
}

// Itens always asks for operator "1" and passes the literal text "null" as the client.
liststest::ListAnswer Itens(rpctest::HttpClient& client) {
  return liststest::CallList(client, "GetJSONListaHistorico_Itens", {"15/06/2026", "1", "null"},
                             transfer::TListaHistorico_Itens::Class);
}

// The statements are joined with semicolons into one string for a single Exec. Carrier 6 has no
// short name and product P3 has no original code (NULL), which the queries must tolerate.
const char* const kBase =
    "INSERT INTO stand_in_data_atual VALUES ('2026-06-15 10:00:00');"
    "INSERT INTO parametro (chave, valor) VALUES ('QUANTIDADE_DIA_HISTORICO_PEDIDOS', '30');"
    "INSERT INTO operador (cd_operador, no_operador) VALUES (1, 'Ana'), (2, 'Bruno');"
    "INSERT INTO categoria_cotacao_orcamento (cd_categoria, ds_categoria) VALUES (1, 'Varejo'), (2, 'Interno');"
    "INSERT INTO cliente (cd_cliente, no_cliente) VALUES (10, 'Padaria'), (11, 'Mercado'), (12, 'Bar');"
    "INSERT INTO cliente_categoria_operador (cd_operador, cd_categoria, cd_cliente, ao_mobile)"
    " VALUES (1, 1, 10, 'S'), (1, 1, 11, 'S'), (1, 2, 12, 'N'), (2, 1, 11, 'S');"
    "INSERT INTO transportadora (cd_transportadora, no_transportadora, abreviado_mobile)"
    " VALUES (5, 'TRANSP LTDA SA', 'TRL'), (6, 'RODOVIARIO BRASIL', NULL);"
    "INSERT INTO produto (cd_produto, no_produto, tipo_composicao, cd_produto_original)"
    " VALUES ('P1', 'Farinha', 'N', 'F-1'), ('P2', 'Açúcar', 'N', 'A-2'), ('P3', 'Sal', 'N', NULL);"
    "INSERT INTO nota_fiscal (nr_da_nota, dt_emissao) VALUES (900, '2026-06-12');"
    "INSERT INTO periodo_competencia (dt_inicial, dt_final)"
    " VALUES ('2026-05-01', '2026-05-31'), ('2026-06-01', '2026-06-30');";

void HistoryTest::SetUp() {
  server_ = StartServer();
  client_ = std::make_unique<rpctest::HttpClient>(server_->http());
  Exec(kBase);
}

// Deleting before inserting leaves one row for the key, whatever an earlier call set, so the value
// of the latest call is the one the queries read.
void HistoryTest::Integration(const std::string& value) {
  Exec(
      "DELETE FROM parametro WHERE chave = 'AO_UTILIZA_INTEGRACAO_TALMO';"
      "INSERT INTO parametro (chave, valor) VALUES ('AO_UTILIZA_INTEGRACAO_TALMO', '" +
      value + "')");
}

std::vector<std::string> LogTail(const rpctest::TestServer& server, std::size_t count) {
  const std::vector<std::string> log = rpctest::LogTexts(server);
  // min(count, size) keeps the start inside the log: asking for 5 texts of a 3-text log returns
  // all 3, and a count of 0 returns an empty vector.
  return std::vector<std::string>(log.end() - static_cast<std::ptrdiff_t>(std::min(count, log.size())), log.end());
}

}  // namespace historytest
