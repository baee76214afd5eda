/*
 * Builds the shared warehouse test server and its helpers. Start registers the warehouse methods
 * on a test server, loads the base rows and then the test's own rows, and only then attaches an
 * HTTP client. Call, Upload and List reach the methods over REST. Rows, Row and LogFrom read the
 * server's database and log directly.
 */
#include "warehouse_fixture.h"

#include <gtest/gtest.h>

#include "tests/support/fixture_readers.h"
#include "warehouse/warehouse_methods.h"

namespace warehousetest {

namespace {

// Tables are filled before the rows that use their keys: stock places 1 and 2 name company 1, and
// every product names unit 1, group 1 and account 1.
constexpr const char* kBase =
    "INSERT INTO empresa (id, nome_empresa) VALUES (1, 'Matriz'), (2, 'Filial');"
    "INSERT INTO estoque (cd_estoque, descricao, id) VALUES (1, 'Depósito', 1), (2, 'Loja', 1), (3, 'Filial', 2);"
    "INSERT INTO unidades (cd_unidade, ds_unidade) VALUES (1, 'UN'), (2, 'CX');"
    "INSERT INTO grupo (cd_grupo, ds_grupo) VALUES (1, 'Geral');"
    "INSERT INTO plano_contas_produto (cd_plano_contas_produto, ds_plano_contas) VALUES (1, 'Revenda');"
    "INSERT INTO fabricante (cd_fabricante, no_fabricante) VALUES (1, 'Aurora');"
    "INSERT INTO produto (cd_produto, no_produto, codigo_barra, cd_produto_original, cd_produto_adicional, ativo,"
    " unidade_estoque, cd_grupo, cd_plano_contas_produto, vl_custo, cd_fabricante, ao_utiliza_lote,"
    " ao_controla_lote_automatico, ao_obriga_data_validade, ao_controla_numero_de_serie) VALUES"
    " ('P1', 'Parafuso', 'B-P1', 'O-P1', 'A-P1', 'S', 1, 1, 1, 2.5, 1, 'N', NULL, NULL, 'N'),"
    " ('P2', 'Tinta', 'B-P2', 'O-P2', NULL, 'S', 1, 1, 1, 2.5, NULL, 'S', 'N', 'S', 'N'),"
    " ('P3', 'Cola', NULL, 'O-P3', NULL, 'S', 1, 1, 1, 2.5, NULL, 'S', 'S', 'N', 'N'),"
    " ('P4', 'Bobina', NULL, 'O-P4', NULL, 'S', 1, 1, 1, 2.5, NULL, 'N', 'N', 'N', 'S'),"
    " ('P5', 'Inativo', 'B-P5', 'O-P5', NULL, 'N', 1, 1, 1, 2.5, NULL, 'N', 'N', 'N', 'N');";

}  // namespace

std::unique_ptr<Server> Start(const std::string& fixture) {
  auto server = std::make_unique<Server>();
  rpctest::TestServerOptions options;
  // The registry callback is how the test server learns the warehouse methods.
  options.registry = [](rpc::Registry& registry) { warehouse::RegisterWarehouseMethods(registry); };
  server->server = std::make_unique<rpctest::TestServer>(options);
  server->Exec(kBase);
  // The base rows go in first, so a test's own rows can refer to their keys; an empty fixture adds
  // nothing.
  if (!fixture.empty()) server->Exec(fixture);
  server->client = std::make_unique<rpctest::HttpClient>(server->server->http());
  return server;
}

std::vector<std::string> Server::Rows(const std::string& nativeSql) const {
  return testsupport::Rows(server->erp(), nativeSql);
}

std::string Server::Row(const std::string& nativeSql) const {
  const std::vector<std::string> rows = Rows(nativeSql);
  // A second row fails the test with the SQL shown, but the first row is still returned.
  EXPECT_LE(rows.size(), 1u) << nativeSql;
  return rows.empty() ? std::string() : rows[0];
}

rpctest::HttpReply Server::Call(const std::string& method, std::initializer_list<std::string> args) {
  return client->Get(rpctest::RestPath(method, args));
}

rpctest::HttpReply Server::Upload(const std::string& method, const std::string& json) {
  // The method name is wrapped in %22, the URL encoding of a double quote, inside the path.
  return client->Request("POST", "/datasnap/rest/TServerMethods1/%22" + method + "%22/", json);
}

liststest::ListAnswer Server::List(const std::string& suffix, transfer::ClassId listClass, const std::string& vTipo,
                                   int vInicio, int vFim) {
  // The first two arguments are fixed; vInicio and vFim go as decimal text, so the defaults send
  // "0" and "0".
  return liststest::CallList(*client, "GetJSONLista" + suffix,
                             {"13/12/2026", "1", vTipo, std::to_string(vInicio), std::to_string(vFim)}, listClass);
}

std::vector<std::string> Server::LogFrom(const std::string& first) const {
  return testsupport::LogFrom(liststest::LogTexts(*server), first);
}

}  // namespace warehousetest
