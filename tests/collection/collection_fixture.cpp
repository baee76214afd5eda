/*
 * Starts a test server with the collection methods registered, loads its database, and connects an
 * HTTP client to it. Paths under the ERP folder "C:\ERP" are mapped to a temporary folder owned by
 * the Server. The data is either the ERP's demo data or the fixed rows of kFixture. Upload posts a
 * body to SincronizarColeta. CallList and CallColeta call list methods whose first two arguments
 * are fixed and whose range is passed as decimal text.
 */
#include "collection_fixture.h"

#include "collection/collection_methods.h"

namespace collectiontest {

namespace {

// Several columns are filled with both kinds of value: status_mobile 'C' and NULL, coleta id 1 and
// NULL, ao_coleta 'S' and NULL, and classification flags 'S' and 'N'. The image path in parametro
// lies under C:\ERP, the folder that Start maps.
constexpr const char* kFixture =
    "INSERT INTO parametro (chave, valor) VALUES ('CAMINHO_IMAGEM_PRODUTO', 'C:\\ERP\\Produtos\\');"
    "INSERT INTO empresa (id, nome_empresa) VALUES (1, 'Recicla Sul');"
    "INSERT INTO cliente (cd_cliente, no_cliente, apelido) VALUES (55, 'Ana', 'Aninha');"
    "INSERT INTO residuo (cd_residuo, descricao) VALUES (1, 'Óleo'), (2, 'Lodo');"
    "INSERT INTO produto (cd_produto, no_produto, ao_coleta) VALUES ('P1', 'Garrafa PET', 'S'), ('P2', 'Lata', 'S'),"
    " ('P3', 'Parafuso', NULL);"
    "INSERT INTO unidades (cd_unidade, ds_unidade) VALUES (1, 'KG');"
    "INSERT INTO coleta (cd_coleta, cd_cliente, id) VALUES (61, 55, 1), (62, 55, NULL), (63, 55, NULL);"
    "INSERT INTO item_coleta_residuo (cd_item_coleta_residuo, cd_coleta, cd_residuo, peso, status_mobile) VALUES"
    " (611, 61, 1, 10.5, 'C'), (612, 61, 2, 3, NULL), (621, 62, 1, 1, NULL), (631, 63, 2, 2, 'C');"
    "INSERT INTO item_coleta_reciclado (cd_item_coleta_reciclado, cd_coleta, cd_produto, peso, cd_unidade,"
    " status_mobile, ao_destruicao) VALUES (6201, 62, 'P1', 4, 1, NULL, 'N'), (6202, 62, 'P2', 2, 1, 'C', 'S'),"
    " (6301, 63, 'P1', 7, 1, NULL, 'N');"
    "INSERT INTO coleta_nota_classificacao VALUES (1, 'Boa', 'S'), (2, 'Ruim', 'N');"
    "INSERT INTO coleta_tipo_classificacao VALUES (1, 'Plástico', 'S'), (2, 'Vidro', 'S'), (3, 'Metal', 'N');";

}  // namespace

std::unique_ptr<Server> Start(Data data) {
  auto server = std::make_unique<Server>();
  files::FileSettings settings;
  // A path beginning with "C:\ERP", such as the image parameter above, resolves into the temporary
  // erpFolder.
  settings.folders.push_back({"C:\\ERP", server->erpFolder.path()});
  rpctest::TestServerOptions options;
  // The lambda captures settings by value, so the registry keeps its own copy after Start returns.
  options.registry = [settings](rpc::Registry& registry) { collection::RegisterCollectionMethods(registry, settings); };
  server->server = std::make_unique<rpctest::TestServer>(options);
  if (data == Data::kDemo) {
    server->server->erp().LoadDemoData();
  } else {
    server->Exec(kFixture);
  }
  // The client is created last, after the data has been loaded.
  server->client = std::make_unique<rpctest::HttpClient>(server->server->http());
  return server;
}

rpctest::HttpReply Server::Upload(const std::string& json) {
  // %22 is the percent-encoded double quote, so the method name travels in quotes.
  return client->Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarColeta%22/", json);
}

liststest::ListAnswer CallList(Server& server, const std::string& suffix, transfer::ClassId listClass,
                               const std::string& vTipo, int vInicio, int vFim) {
  // The suffix is appended to "GetJSONLista". The arguments follow in order: two fixed values,
  // then vTipo, then vInicio and vFim as decimal text.
  return liststest::CallList(*server.client, "GetJSONLista" + suffix,
                             {"13/12/2026", "1", vTipo, std::to_string(vInicio), std::to_string(vFim)}, listClass);
}

liststest::ListAnswer CallColeta(Server& server, const std::string& vTipoColeta, const std::string& vTipo, int vInicio,
                                 int vFim) {
  // The collection list takes vTipoColeta before vTipo, one argument more than CallList.
  return liststest::CallList(*server.client, "GetJSONListaColeta",
                             {"13/12/2026", "1", vTipoColeta, vTipo, std::to_string(vInicio), std::to_string(vFim)},
                             transfer::ClassId::TListaColeta);
}

}  // namespace collectiontest
