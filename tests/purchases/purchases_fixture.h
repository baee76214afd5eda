#pragma once
// What the purchases tests share: a test server with the purchases methods, its ERP folder (a
// temporary folder mapped from C:\ERP), a small fixture, and readers of the database, the files
// written and the log.
#include <memory>
#include <string>
#include <vector>

#include "files/erp_paths.h"
#include "rpc_client.h"
#include "test_server.h"
#include "tests/support/fixture_readers.h"

namespace purchasestest {

// The fixture (every test starts from it):
//   parameters: CAMINHO_DADOS_CLIENTE 'C:\ERP\Dados\', CAMINHO_FOTO_OPERADOR 'C:\ERP\Operadores',
//               CAMINHO_IMAGEM_PRODUTO 'C:\ERP\Produtos\', CODIGO_DOCUMENTO_LGPD '3'
//   operators 12 (Bia) and 7 (Caio); suppliers 33 and 44; client 55
//   receipts of supplier 33: 470 (10/01/2026: P1 5) and 471 (20/01/2026: P1 6 and 2, P3 1); 472
//   (30/01/2026, cancelled: P1 40). P2 was never bought.
//   account payable 880 of supplier 33; outsourced service 5 done by supplier 44; collection 61 of
//   supplier 33, collection 62 without supplier; client document 3 'Termo LGPD'
struct Server {
  testsupport::TempDir erpFolder;  // C:\ERP on this machine
  files::PathMap paths;            // C:\ERP mapped to erpFolder
  std::unique_ptr<rpctest::TestServer> server;
  std::unique_ptr<rpctest::HttpClient> client;

  void Exec(const std::string& nativeSql) { server->erp().Exec(nativeSql); }
  std::vector<std::string> Rows(const std::string& nativeSql) const {
    return testsupport::Rows(server->erp(), nativeSql);
  }
  std::string Row(const std::string& nativeSql) const { return testsupport::Row(server->erp(), nativeSql); }
  // POST of a JSON body to the upload method.
  rpctest::HttpReply Upload(const std::string& method, const std::string& json);
  // The regular files under C:\ERP (relative paths with '/'), in order, temporaries included.
  std::vector<std::string> Files() const { return testsupport::FilesUnder(erpFolder.path()); }
  // The log texts from the last occurrence of `first` on (empty when it is not there).
  std::vector<std::string> LogFrom(const std::string& first) const {
    return testsupport::LogFrom(rpctest::LogTexts(*server), first);
  }
};

// A server on the fixture, or on the demo data (erp/demo/*.sql) instead.
enum class Data { kFixture, kDemo };
std::unique_ptr<Server> Start(Data data = Data::kFixture);

}  // namespace purchasestest
