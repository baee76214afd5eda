#pragma once
// What the collection tests share: a test server with the collection methods, its ERP folder (a
// temporary folder mapped from C:\ERP), a small fixture, and readers of the database, the files
// written and the log.
#include <memory>
#include <string>
#include <vector>

#include "list_client.h"
#include "rpc_client.h"
#include "test_server.h"
#include "tests/support/fixture_readers.h"

namespace collectiontest {

// The fixture (every test starts from it):
//   parameter CAMINHO_IMAGEM_PRODUTO 'C:\ERP\Produtos\'; company 1 Recicla Sul; client 55 (Aninha)
//   residues 1 Óleo, 2 Lodo; products P1 Garrafa PET and P2 Lata (collected), P3 Parafuso; unit 1 KG
//   collection 61 (company 1): residue items 611 (checked) and 612; no recyclables
//   collection 62: residue item 621; recyclable items 6201 (P1) and 6202 (P2, checked)
//   collection 63: residue item 631 (checked); recyclable item 6301 (P1)
//   note grades 1 Boa, 2 Ruim (inactive); classification types 1 Plástico, 2 Vidro, 3 Metal (inactive)
struct Server {
  testsupport::TempDir erpFolder;  // C:\ERP on this machine
  std::unique_ptr<rpctest::TestServer> server;
  std::unique_ptr<rpctest::HttpClient> client;

  void Exec(const std::string& nativeSql) { server->erp().Exec(nativeSql); }
  std::vector<std::string> Rows(const std::string& nativeSql) const {
    return testsupport::Rows(server->erp(), nativeSql);
  }
  std::string Row(const std::string& nativeSql) const { return testsupport::Row(server->erp(), nativeSql); }
  rpctest::HttpReply Upload(const std::string& json);
  std::vector<std::string> Files() const { return testsupport::FilesUnder(erpFolder.path()); }
  std::vector<std::string> LogFrom(const std::string& first) const {
    return testsupport::LogFrom(rpctest::LogTexts(*server), first);
  }
};

// A server on the fixture, or on the demo data (erp/demo/*.sql) instead.
enum class Data { kFixture, kDemo };
std::unique_ptr<Server> Start(Data data = Data::kFixture);

// GetJSONLista<suffix>(vData, vCd_Operador, [vTipoColeta,] vTipo, vInicio, vFim), read back as `listClass`.
liststest::ListAnswer CallList(Server& server, const std::string& suffix, transfer::ClassId listClass,
                               const std::string& vTipo, int vInicio = 0, int vFim = 0);
liststest::ListAnswer CallColeta(Server& server, const std::string& vTipoColeta, const std::string& vTipo,
                                 int vInicio = 0, int vFim = 0);

}  // namespace collectiontest
