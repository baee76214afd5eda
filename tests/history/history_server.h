#pragma once
// A test server with the order history and RetornaSelect registered, the history calls the tests
// make on it, and the stand-in rows most history fixtures start from.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "list_client.h"
#include "rpc_client.h"
#include "test_server.h"

namespace historytest {

std::unique_ptr<rpctest::TestServer> StartServer();

// GetJSONListaHistorico_Pedido(vData, vCd_Operador, vCd_Cliente, vTipo, vInicio, vFim).
liststest::ListAnswer Pedidos(rpctest::HttpClient& client, const std::string& vCd_Operador,
                              const std::string& vCd_Cliente, const std::string& vTipo, int vInicio = 0, int vFim = 0);
// GetJSONListaHistorico_Itens(vData, vCd_Operador, vCd_Cliente).
liststest::ListAnswer Itens(rpctest::HttpClient& client);

// "Today" is 15/06/2026 10:00; the look-back window is 30 days; operator 1 reaches clients 10 and
// 11 through mobile category 1 and client 12 through category 2, not released for mobile; carrier 5
// ("TRANSP LTDA SA", short name "TRL"); products P1..P3; invoice 900 of 12/06/2026; competence
// periods of May and June 2026.
extern const char* const kBase;

// A fresh server, a client and the base rows for every test.
class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void Exec(const std::string& sql) { server_->erp().Exec(sql); }
  // Sets the ERP parameter AO_UTILIZA_INTEGRACAO_TALMO.
  void Integration(const std::string& value);
  std::unique_ptr<rpctest::TestServer> server_;
  std::unique_ptr<rpctest::HttpClient> client_;
};

// The last `count` texts of the server's log.
std::vector<std::string> LogTail(const rpctest::TestServer& server, std::size_t count);

}  // namespace historytest
