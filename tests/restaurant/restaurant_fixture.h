#pragma once
// What the restaurant tests share: a test server with the restaurant methods and RetornaSelect, its
// ERP folder (a temporary folder mapped from C:\ERP) with the menu's pictures, a small restaurant
// fixture, and readers of the database and the log.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "list_client.h"
#include "rpc_client.h"
#include "test_server.h"
#include "transfer/record.h"

namespace restauranttest {

// The fixture (every test starts from it):
//   parameters: AO_TIPO_CONTROLE_RESTAURANTE 'C', AO_OBRIGA_VINCULO_COMANDA_CLIENTE 'N'
//   operators 1 Ana (main stock places 1 and 2, stock 3 not main) and 2 Bruno (main stock 3)
//   tables (code/number): 1/10 Varanda 2, 2/11 Salão 1, 3/12 Antiga (inactive), 4/13 Varanda 1
//   bills (code/number): 50/12 open; 51/13 open, linked to client control 900; 52/14 closed;
//     53/11 open, linked to 901, blocked; 54/15 open, blocked, not linked
//   groups for the restaurant: 60 Pratos (C:\ERP\Menu\pratos.jpg), 61 Bebidas (no picture),
//     62 Sobremesas (missing file), 63 Vinhos (a file that is no picture); 64 inactive, 65 not for
//     the restaurant
//   products: R1 Bife (stock 1: 5, stock 2: -3; price 30), R2 Suco (stock 1: 10, stock 3; no price,
//     no minimum), R3 inactive, R4 not for mobile (both in stock 1); pictures: R1 bife.jpg
//     (newest of two), R2 suco.png
//   complements: C1 Arroz extra (R1, 6), C2 Batata (R1, 5), C3 Gelo (R2, 0)
//   week days: R1 SEGUNDA and SEXTA, R2 SABADO, R3 DOMINGO
struct Server {
  testsupport::TempDir erpFolder;  // C:\ERP on this machine
  std::unique_ptr<rpctest::TestServer> server;
  std::unique_ptr<rpctest::HttpClient> client;

  // The rows of a native statement, each row's columns joined with '|' (null as empty).
  std::vector<std::string> Rows(const std::string& nativeSql) const;
  // POST of a JSON body to the upload method.
  rpctest::HttpReply Upload(const std::string& method, const std::string& json);
  // The log texts from the last occurrence of `first` on (empty when it is not there).
  std::vector<std::string> LogFrom(const std::string& first) const;
  // Imagem_Mobile/<operator> in the server's home.
  std::filesystem::path WorkingFolder(const std::string& vCd_Operador) const;
  // The names of the files in a folder, sorted.
  static std::vector<std::string> FileNames(const std::filesystem::path& folder);
};

// kDemo: the demo data (erp/demo/*.sql) instead of the fixture, C:\ERP mapped to erp/demo/files.
enum class Data { kFixture, kDemo };
std::unique_ptr<Server> Start(Data data = Data::kFixture);

// GetJSONLista<suffix>(vData, vCd_Operador, vTipo, vInicio, vFim), read back as `listClass`.
liststest::ListAnswer CallList(Server& server, const std::string& suffix, transfer::ClassId listClass,
                               const std::string& vCd_Operador, const std::string& vTipo, int vInicio = 0,
                               int vFim = 0);

// The body of a call with a text answer: {"result":["<text>"]}.
std::string TextResult(const std::string& text);

}  // namespace restauranttest
