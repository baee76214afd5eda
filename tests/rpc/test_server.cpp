/*
 * Builds a full RPC server inside the test process and exposes helpers around it. The constructor
 * points logging at a temporary home folder, optionally creates a fresh ERP database, registers
 * the utility methods and then the test's own, fills loopback settings on OS-chosen ports, lets
 * the test adjust them, and starts the server with a module factory whose sessions connect to that
 * database. The destructor stops the server. The helpers read back the month's log, count the
 * database's client connections, split log lines into their texts, make a self-signed certificate
 * through the openssl command and poll a condition for up to ten seconds.
 */
#include "test_server.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "db/query.h"
#include "log/home_folder.h"
#include "log/monthly_log.h"
#include "session/methods.h"
#include "session/server_methods.h"
#include "utility/utility_methods.h"

namespace rpctest {

TestServer::TestServer(TestServerOptions options) {
  // Set before anything logs, so every log line of this server lands in the temporary folder that
  // Log reads.
  synclog::SetHomeFolder(home_.path());
  synclog::SetProcessClock({});
  std::string database;
  if (options.withDatabase) {
    // database stays empty when withDatabase is false, and the credentials below then carry that
    // empty string.
    erp_ = std::make_unique<testsupport::ErpDatabase>();
    database = erp_->connectionString();
  }
  utility::RegisterUtilityMethods(registry_, home_.path());
  // Runs after the utility registrations, so the test's methods are added to a registry that
  // already holds them.
  if (options.registry) options.registry(registry_);

  rpc::RpcSettings settings;
  settings.bindAddress = "127.0.0.1";
  // Port 0 lets the operating system pick free ports; http() and tcp() read the chosen ones back
  // from the server.
  settings.httpPort = 0;
  settings.tcpPort = 0;
  settings.workerThreads = 8;
  // Applied after the defaults so a test can override any of them, including bind address and
  // ports.
  if (options.settings) options.settings(settings);

  session::ModuleEnvironment environment;
  environment.credentials = [database] { return config::ConnectionCredentials{"", "", database}; };
  environment.connectOptions.loginTimeoutSeconds = 5;
  // Read after the test's hook, so a changed statementTimeoutSeconds reaches the sessions.
  environment.connectOptions.statementTimeoutSeconds = settings.statementTimeoutSeconds;
  environment.pool = session::MakeConnectionPool(settings);
  server_ = std::make_unique<rpc::RpcServer>(settings, registry_, session::MakeModuleFactory(std::move(environment)));
  // Runs with the server built but not started, the one point where it can be configured before it
  // accepts connections.
  if (options.beforeStart) options.beforeStart(*this);
  server_->Start();
}

TestServer::~TestServer() { server_->Stop(); }

// Dereferences erp_, so it requires a server made with withDatabase left true.
std::unique_ptr<session::TServerMethods1> TestServer::SessionModule() const {
  session::ModuleEnvironment environment;
  const std::string database = erp_->connectionString();
  environment.credentials = [database] { return config::ConnectionCredentials{"", "", database}; };
  return std::make_unique<session::TServerMethods1>(std::move(environment));
}

std::string TestServer::Log() const {
  std::ifstream in(synclog::MonthlyLog(home_.path()).CurrentFile(), std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

int TestServer::OpenDatabaseSessions() {
  // A fresh connection for the query; it counts itself, hence the subtraction below.
  auto connection = erp_->Connect();
  db::Query query(*connection);
  // Client connections only: an autovacuum worker of the database is no connection of the server's.
  query.Open(
      "SELECT count(*) AS n FROM pg_stat_activity WHERE datname = current_database() AND backend_type = 'client "
      "backend'",
      {}, db::Sql::kNative);
  // The probe's own connection does not count.
  return std::stoi(query.row(0).Text("N")) - 1;
}

// Lines are split on CRLF and start jumps two bytes past each break; a final line without CRLF
// ends at the log's end, and a trailing CRLF adds no empty entry. For "a - Erro: x\r\nb" the
// result is {"x", "b"}; a line without the separator is kept whole.
std::vector<std::string> LogTexts(const TestServer& server) {
  const std::string log = server.Log();
  constexpr std::string_view kSeparator = " - Erro: ";
  std::vector<std::string> texts;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find("\r\n", start);
    if (end == std::string::npos) end = log.size();
    const std::string_view line(log.data() + start, end - start);
    const std::size_t separator = line.find(kSeparator);
    texts.emplace_back(separator == std::string_view::npos ? line : line.substr(separator + kSeparator.size()));
    start = end + 2;
  }
  return texts;
}

void UseSelfSignedCertificate(const std::filesystem::path& folder, rpc::RpcSettings& settings) {
  const std::filesystem::path key = folder / "key.pem", certificate = folder / "cert.pem";
  // An existing certificate in the folder is reused, so openssl runs once per folder.
  if (!std::filesystem::exists(certificate)) {
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout " +
                                key.string() + " -out " + certificate.string() + " >/dev/null 2>&1";
    // A failed openssl run throws, failing the test at server construction instead of leaving TLS
    // unset.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
  }
  settings.tlsCertificateFile = certificate.string();
  settings.tlsKeyFile = key.string();
}

// The condition is checked before the deadline, so it gets one last try after time runs out;
// polling is every 20 ms for up to ten seconds.
bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace rpctest
