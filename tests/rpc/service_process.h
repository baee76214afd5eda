#pragma once
// The real sync_service process on free ports, with a plain configuration file pointing at a fresh
// stand-in ERP database, for the tests that drive the executable itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "db/query.h"
#include "rpc_client.h"
#include "test_server.h"
#include "tests/service/port_probe.h"
#include "tests/service/service_runner.h"
#include "tests/support/erp_database.h"

namespace rpctest {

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

  // Connections to the test's database open now (this query's own left out).
  int DatabaseSessions() {
    auto connection = erp_.Connect();
    db::Query query(*connection);
    query.Open(
        "SELECT count(*) AS n FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
        "AND backend_type = 'client backend'",
        {},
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

}  // namespace rpctest
