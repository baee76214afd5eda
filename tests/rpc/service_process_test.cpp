// The real sync_service process serving remote methods over HTTP and TCP against the stand-in ERP.
#include <gtest/gtest.h>

#include <csignal>
#include <random>

#include "config/crypt.h"
#include "db/query.h"
#include "rpc_client.h"
#include "test_server.h"
#include "tests/service/port_probe.h"
#include "tests/service/service_runner.h"
#include "tests/support/erp_database.h"

namespace {

using rpctest::HttpClient;
using rpctest::RestPath;
using servicetest::ServiceRun;

class ServiceProcess : public testing::Test {
 protected:
  // Starts the service with a plain configuration file; extra is appended to it (more sections).
  void Start(const std::string& extra = "") {
    std::mt19937 random{std::random_device{}()};
    for (;;) {
      http_ = static_cast<std::uint16_t>(std::uniform_int_distribution<int>(20000, 60000)(random));
      tcp_ = static_cast<std::uint16_t>((http_ * 1000LL + 212) & 0xFFFF);
      if (tcp_ > 1024 && porttest::PortFree(http_) && porttest::PortFree(tcp_)) break;
    }
    const auto& s = erp_.settings();
    testsupport::WriteFile(home_ / "Korvylk32.dll",
                           "[CONEXAO]\r\nUSUARIO=" + s.user + "\r\nPASS=" + s.password +
                               "\r\nSERVER=Driver={PostgreSQL Unicode};Server=" + s.host + ";Port=" + s.port +
                               ";Database=" + erp_.name() +
                               ";\r\n[SINCRONISMO]\r\nPORTA_SINCRONISMO=" + std::to_string(http_) + "\r\n" + extra);
    run_ = std::make_unique<ServiceRun>(
        std::vector<std::string>{"--home", home_.path().string()},
        std::map<std::string, std::string>{{"SYNC_UNIT_FOLDER", units_.path().string()},
                                           {"SYNC_SYSTEM_FOLDER", system_.path().string()}},
        false);
    ASSERT_TRUE(rpctest::Eventually([&] { return porttest::Accepts(http_) || !run_->Running(); }));
    // Serving once the main connection is open (the listeners come up before it).
    ASSERT_TRUE(rpctest::Eventually([&] { return DatabaseSessions() >= 1 || !run_->Running(); }));
    // Stop signals are taken from here on; before, they end the process as an interrupted start-up.
    ASSERT_TRUE(rpctest::Eventually(
        [&] { return Log().find("Serviço SyncService_Calvet em execução") != std::string::npos || !run_->Running(); }));
    ASSERT_TRUE(run_->Running());
  }

  int DatabaseSessions() {
    auto connection = erp_.Connect();
    db::Query query(*connection);
    query.Open(
        "SELECT count(*) AS n FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()", {},
        db::Sql::kNative);
    return std::stoi(query.row(0).Text("N"));
  }

  // The start-up line that says what listens.
  std::string ListeningLine(const std::string& http, const std::string& tcp, const std::string& auth) const {
    return " - Escutando em 0.0.0.0: " + http + " na porta " + std::to_string(http_) + ", TCP " + tcp + " na porta " +
           std::to_string(tcp_) + "; autenticação " + auth + "\r\n";
  }

  std::string Log() {
    std::string all;
    if (!std::filesystem::exists(home_ / "LOG")) return all;
    for (const auto& entry : std::filesystem::directory_iterator(home_ / "LOG"))
      all += testsupport::ReadFile(entry.path());
    return all;
  }

  testsupport::ErpDatabase erp_;
  testsupport::TempDir home_, units_, system_;
  std::uint16_t http_ = 0, tcp_ = 0;
  std::unique_ptr<ServiceRun> run_;
};

TEST_F(ServiceProcess, ServesSessionsWithTheirOwnConnectionsOverHttpAndTcpUntilSigterm) {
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
  // Sessions open their database connection at the first call that needs one.
  EXPECT_EQ(DatabaseSessions(), mainOnly);

  EXPECT_EQ(a.Get(RestPath("ProximoCodigo", {"SEQ_PROCESSO"})).body, "{\"result\":[\"1\"]}");
  EXPECT_EQ(b.Get(RestPath("ProximoCodigo", {"SEQ_PROCESSO"})).body, "{\"result\":[\"2\"]}");
  EXPECT_EQ(DatabaseSessions(), mainOnly + 2);
  EXPECT_EQ(a.Get(RestPath("P_Gera_Log", {"linha remota"})).status, 200);
  // A body's error reaches the device as a 500 with its message: JSON that is no list of orders.
  const rpctest::HttpReply failed =
      a.Request("POST", "/datasnap/rest/TServerMethods1/%22SincronizarApropriacao%22/", "[1,2]");
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body, "{\"error\":\"Operation aborted\"}");

  EXPECT_EQ(a.Get("/datasnap/rest/DSAdmin/CloseSession/").body, "{\"result\":[true]}");
  EXPECT_TRUE(rpctest::Eventually([&] { return DatabaseSessions() == mainOnly + 1; }));
  EXPECT_EQ(a.Get(RestPath("EchoString", {"a"})).status, 403);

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
