/*
 * Builds a purchases test server. It maps C:\ERP to a temporary folder, registers the purchases
 * methods with that mapping, loads either the small SQL fixture or the demo data, and attaches an
 * HTTP client to it. Start must create the test server before running SQL or creating the client,
 * because both go through server->server. Upload sends a method's JSON body as a POST to the
 * DataSnap-style REST path.
 */
#include "purchases_fixture.h"

#include <gtest/gtest.h>

#include "purchases/purchases_methods.h"

namespace purchasestest {

namespace {

// All statements run together through one Exec call. The doubled backslashes in C++ become single
// backslashes in SQL. Receipt 471 has a NULL cancelled flag and 472 has 'S', so the tests can
// check which of the two counts as the last purchase.
constexpr const char* kFixture =
    "INSERT INTO parametro (chave, valor) VALUES ('CAMINHO_DADOS_CLIENTE', 'C:\\ERP\\Dados\\'),"
    " ('CAMINHO_FOTO_OPERADOR', 'C:\\ERP\\Operadores'), ('CAMINHO_IMAGEM_PRODUTO', 'C:\\ERP\\Produtos\\'),"
    " ('CODIGO_DOCUMENTO_LGPD', '3');"
    "INSERT INTO operador (cd_operador, no_operador) VALUES (12, 'Bia'), (7, 'Caio');"
    "INSERT INTO fornecedor (cd_fornecedor, ds_fornecedor) VALUES (33, 'Distribuidora'), (44, 'Manutenções');"
    "INSERT INTO cliente (cd_cliente, no_cliente) VALUES (55, 'Ana');"
    "INSERT INTO entrada_estoque (nr_entrada, dt_entrada, cd_fornecedor, ao_cancelado) VALUES"
    " (470, DATE '2026-01-10', 33, 'N'), (471, DATE '2026-01-20', 33, NULL), (472, DATE '2026-01-30', 33, 'S');"
    "INSERT INTO itens_entrada_estoque (nr_entrada, qtd_entrada, cd_produto) VALUES (470, 5, 'P1'), (471, 6, 'P1'),"
    " (471, 2, 'P1'), (471, 1, 'P3'), (472, 40, 'P1');"
    "INSERT INTO contas_pagar (nr_conta, cd_fornecedor) VALUES (880, 33);"
    "INSERT INTO servico_terceiro (cd_servico_ter, ds_servico_ter) VALUES (5, 'Manutenção da câmara fria');"
    "INSERT INTO fornecedor_serv_terceiro (cd_servico_ter, cd_fornecedor) VALUES (5, 44);"
    "INSERT INTO coleta (cd_coleta) VALUES (61), (62);"
    "INSERT INTO fornecedor_coleta (cd_coleta, cd_fornecedor) VALUES (61, 33);"
    "INSERT INTO documento_cadastro_cliente (nreg, ds_documento) VALUES (3, 'Termo LGPD');";

}  // namespace

std::unique_ptr<Server> Start(Data data) {
  auto server = std::make_unique<Server>();
  files::FileSettings settings;
  // Every path under C:\ERP in the settings resolves into erpFolder. Tests read the written files
  // from there.
  settings.folders.push_back({"C:\\ERP", server->erpFolder.path()});
  server->paths = files::PathMap(settings.folders);
  rpctest::TestServerOptions options;
  // The lambda captures settings by value, so the registration keeps its own copy after Start
  // returns.
  options.registry = [settings](rpc::Registry& registry) { purchases::RegisterPurchasesMethods(registry, settings); };
  server->server = std::make_unique<rpctest::TestServer>(options);
  // The demo data replaces the fixture, so the two are never loaded together.
  if (data == Data::kDemo) {
    server->server->erp().LoadDemoData();
  } else {
    server->Exec(kFixture);
  }
  // The client is created last, against the server's HTTP endpoint, after the data is in place.
  server->client = std::make_unique<rpctest::HttpClient>(server->server->http());
  return server;
}

rpctest::HttpReply Server::Upload(const std::string& method, const std::string& json) {
  // %22 is a percent-encoded double quote, so the method name travels quoted inside the URL path.
  return client->Request("POST", "/datasnap/rest/TServerMethods1/%22" + method + "%22/", json);
}

}  // namespace purchasestest
