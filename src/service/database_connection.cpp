// The main connection through the data-access layer.
#include "db/connection.h"
#include "service/connect_options.h"
#include "service/main_connection.h"

namespace service {
namespace {

// Adapts db::Connection to MainConnection. The connect options are built once at construction and
// reused on every Connect.
class DatabaseConnection final : public MainConnection {
 public:
  DatabaseConnection(const config::ProcessSettings& settings, const std::filesystem::path& home)
      : options_(ConnectOptionsFor(settings, home)) {}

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

// The concrete class stays private to this file; callers own the connection through the returned
// pointer and see only MainConnection.
std::unique_ptr<MainConnection> MakeDatabaseConnection(const config::ProcessSettings& settings,
                                                       const std::filesystem::path& home) {
  return std::make_unique<DatabaseConnection>(settings, home);
}

}  // namespace service
