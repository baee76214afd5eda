// The main connection through the data-access layer.
#include "db/connection.h"
#include "service/main_connection.h"

namespace service {
namespace {

class DatabaseConnection final : public MainConnection {
 public:
  DatabaseConnection(const config::ProcessSettings& settings, const std::filesystem::path& home) {
    options_.oracle_driver = settings.oracle_driver;
    options_.oracle_driver_setting = "DRIVER_ORACLE (seção SERVICO do arquivo de configuração)";
    options_.tns_admin = home.string();
  }

  void Connect(const config::ConnectionCredentials& credentials) override {
    connection_.Connect(credentials.database, credentials.user, credentials.password, options_);
  }
  void Disconnect() override { connection_.Disconnect(); }
  bool Connected() const override { return connection_.connected(); }

 private:
  db::ConnectOptions options_;
  db::Connection connection_;
};

}  // namespace

std::unique_ptr<MainConnection> MakeDatabaseConnection(const config::ProcessSettings& settings,
                                                       const std::filesystem::path& home) {
  return std::make_unique<DatabaseConnection>(settings, home);
}

}  // namespace service
