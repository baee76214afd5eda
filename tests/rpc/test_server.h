#pragma once
// An RPC server running in the test process on free ports, with a fresh stand-in ERP database whose
// connection string the session modules connect with, and a temporary home folder for the log.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rpc/registry.h"
#include "rpc/rpc_server.h"
#include "rpc/settings.h"
#include "tests/support/erp_database.h"

namespace session {
class TServerMethods1;
}  // namespace session

namespace rpctest {

class TestServer;

struct TestServerOptions {
  std::function<void(rpc::RpcSettings&)> settings;
  std::function<void(rpc::Registry&)> registry;  // bodies beyond the utility methods
  bool withDatabase = true;                      // false: sessions get no database to connect to
  // Runs once the server is made, before it starts (to give it pages, for example).
  std::function<void(TestServer&)> beforeStart;
};

class TestServer {
 public:
  explicit TestServer(TestServerOptions options = {});
  ~TestServer();

  std::uint16_t http() const { return server_->httpPort(); }
  std::uint16_t tcp() const { return server_->tcpPort(); }
  rpc::RpcServer& server() { return *server_; }
  testsupport::ErpDatabase& erp() { return *erp_; }
  const std::filesystem::path& home() const { return home_.path(); }

  // A session module of its own on this test's database, as the server gives each session, for
  // running list descriptions in the process.
  std::unique_ptr<session::TServerMethods1> SessionModule() const;

  // The current month's log file content ("" when nothing was logged).
  std::string Log() const;

  // Connections to this test's database open right now (the fixture's own included).
  int OpenDatabaseSessions();

 private:
  testsupport::TempDir home_;
  std::unique_ptr<testsupport::ErpDatabase> erp_;
  rpc::Registry registry_;
  std::unique_ptr<rpc::RpcServer> server_;
};

// The texts of the server's log lines (what follows " - Erro: "), in file order.
std::vector<std::string> LogTexts(const TestServer& server);

// Waits (bounded) until condition holds; returns its last value.
bool Eventually(const std::function<bool()>& condition);

// Sets the server's TLS certificate and key to a self-signed pair made in folder (openssl).
void UseSelfSignedCertificate(const std::filesystem::path& folder, rpc::RpcSettings& settings);

}  // namespace rpctest
