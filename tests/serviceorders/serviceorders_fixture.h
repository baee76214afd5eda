#pragma once
// What the service-order tests share: a test server with the service-order methods, its ERP folder
// (a temporary folder mapped from C:\ERP, also the server's home, which holds Erro_imagem), a small
// fixture, and readers of the database, the files written and the log.
#include <memory>
#include <string>
#include <vector>

#include "list_client.h"
#include "rpc_client.h"
#include "test_server.h"
#include "tests/support/fixture_readers.h"

namespace serviceorderstest {

// The fixture (every test starts from it):
//   parameters: CAMINHO_IMAGEM_SERVICO 'C:\ERP\Servicos' (no final backslash),
//               TRABALHA_APROPRIACAO_STATUS 'N', PAR_APROVADO_COT '5', AO_UTILIZA_HR_FRAC 'N'
//   operators: 7 Téo (technician, sees all orders), 8 Rui (technician), 9 Ivo (inactive)
//   client 55 Ana Reis; contact 1 Carla; address 1 (Rua A, 10, Centro, Campinas/SP)
//   services 10 Troca de disjuntor and 11 Revisão (index 1 Elétrica); 7 registered for both, 8 for 10
//   new quotations 500 and 501 (open), 502 (closed): service rows 1 (500/1, service 10, 1.5 h),
//     2 (501/1, service 11), 3 (500/2, service 11), 4 (502/1, service 10)
//   older quotation 600: service row 21 (service 10); budget 700: service row 31 (service 11)
//   appropriations: 100 (row 1, Téo, S, signature AssinaturaOS_100.jpg, hours 1000 closed and 1001
//     open), 101 (row 3, Rui, S), 110 (row 21, Téo, C, signature AssinaturaOS_110.jpg, no file),
//     120 (row 31, Téo, O), 121 (row 31, Rui, O)
//   equipment of quotation 500: serial SN-1, WEG CFW500, defect 'Não liga'
//   the signature file of 100 under C:\ERP\Servicos\Apropriacoes\Assinatura\ (a small JPEG head)
struct Server {
  testsupport::TempDir erpFolder;  // C:\ERP on this machine
  std::unique_ptr<rpctest::TestServer> server;
  std::unique_ptr<rpctest::HttpClient> client;

  void Exec(const std::string& nativeSql) { server->erp().Exec(nativeSql); }
  std::vector<std::string> Rows(const std::string& nativeSql) const {
    return testsupport::Rows(server->erp(), nativeSql);
  }
  std::string Row(const std::string& nativeSql) const { return testsupport::Row(server->erp(), nativeSql); }
  // SincronizarApropriacao with the JSON as the request's body.
  rpctest::HttpReply Upload(const std::string& json);
  std::vector<std::string> Files() const { return testsupport::FilesUnder(erpFolder.path()); }
  std::vector<std::string> LogFrom(const std::string& first) const {
    return testsupport::LogFrom(rpctest::LogTexts(*server), first);
  }
};

// The bytes of the fixture's signature file of appropriation 100.
std::string SignatureBytes();

// A server on the fixture, or on the demo data (erp/demo/*.sql, and erp/demo/uploads/ as C:\ERP\Uploads)
// instead.
enum class Data { kFixture, kDemo };
std::unique_ptr<Server> Start(Data data = Data::kFixture);

// GetJSONListaOrdemServico(vData, vCd_Operador, vTipo, vCdOrdemServico, vInicio, vFim).
liststest::ListAnswer CallOrdens(Server& server, const std::string& vCd_Operador, const std::string& vTipo,
                                 const std::string& vCdOrdemServico = "", int vInicio = 0, int vFim = 0);

}  // namespace serviceorderstest
