// The real sync_service process serving remote methods over HTTP and TCP against the stand-in ERP.
#include <gtest/gtest.h>

#include <csignal>

#include "config/crypt.h"
#include "service_process.h"

namespace {

using rpctest::HttpClient;
using rpctest::RestPath;
using rpctest::ServiceProcess;

TEST_F(ServiceProcess, ServesSessionsFromItsPoolOfConnectionsOverHttpAndTcpUntilSigterm) {
  erp_.Exec("CREATE SEQUENCE seq_processo");
  const int before = DatabaseSessions();
  Start();
  const int mainOnly = DatabaseSessions();
  HttpClient a(http_), b(http_);
  EXPECT_EQ(a.Get(RestPath("EchoString", {"a"})).body, "{\"result\":[\"a\"]}");
  EXPECT_EQ(b.Get(RestPath("EchoString", {"b"})).body, "{\"result\":[\"b\"]}");
  EXPECT_NE(a.session, b.session);
  rpctest::TcpClient c(tcp_);
  EXPECT_EQ(c.Call(R"({"method":"TServerMethods1.ReverseString","params":["abc"]})"), R"({"result":["cba"]})");
  // A connection is opened at the first call that needs one ...
  EXPECT_EQ(DatabaseSessions(), mainOnly);

  EXPECT_EQ(a.Get(RestPath("ProximoCodigo", {"SEQ_PROCESSO"})).body, "{\"result\":[\"1\"]}");
  EXPECT_EQ(b.Get(RestPath("ProximoCodigo", {"SEQ_PROCESSO"})).body, "{\"result\":[\"2\"]}");
  // ... and given back at its end, for the next call of any session.
  EXPECT_EQ(DatabaseSessions(), mainOnly + 1);
  EXPECT_EQ(a.Get(RestPath("P_Gera_Log", {"linha remota"})).status, 200);
  // A body's error reaches the device as a 500 with its message: JSON that is no list of orders.
  const rpctest::HttpReply failed =
      a.Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarApropriacao%22/", "[1,2]");
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body, "{\"error\":\"Operation aborted\"}");

  EXPECT_EQ(a.Get("/datasnap/rest/DSAdmin/CloseSession/").body, "{\"result\":[true]}");
  EXPECT_EQ(a.Get(RestPath("EchoString", {"a"})).status, 403);
  EXPECT_EQ(DatabaseSessions(), mainOnly + 1);

  run_->Signal(SIGTERM);
  EXPECT_EQ(run_->Wait(), 0);
  EXPECT_EQ(DatabaseSessions(), before);
  EXPECT_FALSE(porttest::Accepts(http_));
  const std::string text = Log();
  EXPECT_NE(text.find(" - Erro: linha remota\r\n"), std::string::npos) << text;
}

TEST_F(ServiceProcess, ServesTheAccessListsOfTheDemoDataAndLogsThatItIsOpen) {
  erp_.LoadDemoData();
  Start();
  HttpClient device(http_);
  const rpctest::HttpReply count = device.Get(RestPath("GetJSONListaOperador", {"", "", "T", "0", "0"}));
  ASSERT_EQ(count.status, 200) << count.body;
  EXPECT_NE(count.body.find("\"FQtd_Registro\":\""), std::string::npos) << count.body;
  const rpctest::HttpReply page = device.Get(RestPath("GetJSONListaModulo", {"", "", "I", "1", "2"}));
  ASSERT_EQ(page.status, 200) << page.body;
  EXPECT_EQ(page.body.rfind("{\"result\":[{\"type\":\"utModulo.TListaModulo\"", 0), 0u) << page.body;
  run_->Signal(SIGTERM);
  EXPECT_EQ(run_->Wait(), 0);
  const std::string text = Log();
  EXPECT_NE(text.find(" - Métodos remotos sem autenticação"), std::string::npos) << text;
  EXPECT_NE(text.find(ListeningLine("HTTP", "sem TLS", "não exigida")), std::string::npos) << text;
  EXPECT_NE(text.find(" - Erro: Módulos - Processo Finalizado.\r\n"), std::string::npos) << text;
}

TEST_F(ServiceProcess, EnciphersTheRpcUserWrittenInPlainRequiresItAndAppliesTheLimits) {
  Start("[RPC]\r\nUSUARIO=movel\r\nSENHA=segredo\r\nMAX_BYTES_REQUISICAO=2048\r\n");
  // Enciphered in place at start-up, beside the other settings of the section, readable by its owner only.
  const std::string file = testsupport::ReadFile(home_ / "Korvylk32.dll");
  EXPECT_EQ(file.find("movel"), std::string::npos) << file;
  EXPECT_EQ(file.find("segredo"), std::string::npos) << file;
  EXPECT_EQ(file.find("USUARIO="), std::string::npos) << file;
  EXPECT_NE(file.find("[RPC]\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\r\nMAX_BYTES_REQUISICAO=2048\r\n"), std::string::npos) << file;
  EXPECT_EQ(std::filesystem::status(home_ / "Korvylk32.dll").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  HttpClient client(http_);
  EXPECT_EQ(client.Get(RestPath("EchoString", {"x"})).status, 401);
  const std::map<std::string, std::string> auth{{"Authorization", "Basic bW92ZWw6c2VncmVkbw=="}};  // movel:segredo
  EXPECT_EQ(client.Get(RestPath("EchoString", {"x"}), auth).body, "{\"result\":[\"x\"]}");
  EXPECT_EQ(
      client.Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarPedido%22/", std::string(4096, ' '), auth)
          .status,
      413);
  const std::string log = Log();
  EXPECT_EQ(log.find("sem autenticação"), std::string::npos);
  EXPECT_NE(log.find(ListeningLine("HTTP", "sem TLS", "exigida")), std::string::npos) << log;
  EXPECT_EQ(log.find("movel"), std::string::npos) << log;
  EXPECT_EQ(log.find("segredo"), std::string::npos) << log;
  rpctest::TcpClient tcp(tcp_);
  EXPECT_EQ(tcp.Call(R"({"auth":{"user":"movel","password":"segredo"}})"), R"({"result":[true]})");
  EXPECT_EQ(tcp.Call(R"({"method":"TServerMethods1.EchoString","params":["y"]})"), R"({"result":["y"]})");
  run_->Signal(SIGTERM);
  EXPECT_EQ(run_->Wait(), 0);
}

TEST_F(ServiceProcess, TakesRelativeTlsFilesFromTheHomeFolderAndLogsThatTlsIsOn) {
  rpc::RpcSettings files;
  rpctest::UseSelfSignedCertificate(home_.path(), files);
  Start("[RPC]\r\nCERTIFICADO_TLS=cert.pem\r\nCHAVE_TLS=key.pem\r\n");
  const std::string log = Log();
  EXPECT_NE(log.find(ListeningLine("HTTPS", "com TLS", "não exigida")), std::string::npos) << log;
  run_->Signal(SIGTERM);
  EXPECT_EQ(run_->Wait(), 0);
}

}  // namespace
