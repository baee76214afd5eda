#pragma once
// What the logistics tests share: a test server with the logistics methods, its ERP folder (a
// temporary folder mapped from C:\ERP), a small carrier fixture, and readers of the database, the
// pictures written and the log.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "list_client.h"
#include "rpc_client.h"
#include "test_server.h"
#include "transfer/record.h"

namespace logisticstest {

// The fixture (every test starts from it):
//   parameters: CAMINHO_IMAGEM 'C:\ERP\Imagens\', AO_UTILIZA_CONTROLE_ROMANEIO 'N',
//               UTILIZA_VOLUME_LOGISTICA 'N', COD_TIPO_ENDERECO_ENTREGA 'E'
//   carriers: 1 Rápido Sul (active, password), 2 Lento (inactive), 3 Sem Senha (no password)
//   vehicles: carrier 1 drives 11 (ABC-1234) and 12 (DEF-5678), carrier 2 drives 13
//   clients 10 (supplier 500; addresses 101 delivery, 102 billing) and 20 (address 201 billing)
//   deliveries of carrier 1, designated ('D'):
//     1  counter sale 5001 of client 10, withdrawal 900; items P1 5 (line 1), P2 3 (line 2), P3 4
//        (line 3, checked as 7); volume 1 VOL-1 with 2 of P1
//     2  budget 7001/1 of client 20 (tax address 201), item P1 2 (line 1)
//     6  stock issue 8001 of client 10: the client's delivery address, supplier 500
//     5  counter sale 5002 whose delivery address does not exist: never listed
//   and 3 (budget 7002/1, pending 'P', no carrier), 4 (counter sale 5003, finished 'F', volume VOL-4),
//   7 (counter sale 5004, pending, CD_SEQ 0), 8 (budget 7003/2 designated to carrier 2).
//   withdrawals: 900 (full, a quote in the name), 901 (only client, document and kind), 902 (no
//   document: the ERP creates no delivery for a copy of it)
struct Server {
  testsupport::TempDir erpFolder;  // C:\ERP on this machine
  std::unique_ptr<rpctest::TestServer> server;
  std::unique_ptr<rpctest::HttpClient> client;

  // The rows of a native statement, each row's columns joined with '|' (null as empty).
  std::vector<std::string> Rows(const std::string& nativeSql) const;
  std::string Row(const std::string& nativeSql) const;  // the only row ("" when none)
  // POST of a JSON body to the upload method.
  rpctest::HttpReply Upload(const std::string& method, const std::string& json);
  // The files under C:\ERP (relative paths with '/'), in order, temporaries included.
  std::vector<std::string> Files() const;
  std::string FileText(const std::string& relative) const;
  // The log texts from the last occurrence of `first` on (empty when it is not there).
  std::vector<std::string> LogFrom(const std::string& first) const;
};

std::unique_ptr<Server> Start();

// GetJSONLista<suffix>(vData, vCd_Transportadora, vTipo, vInicio, vFim), read back as `listClass`.
liststest::ListAnswer CallList(Server& server, const std::string& suffix, transfer::ClassId listClass,
                               const std::string& vCd_Transportadora, const std::string& vTipo, int vInicio = 0,
                               int vFim = 0);

std::string Base64(const std::string& bytes);

}  // namespace logisticstest
