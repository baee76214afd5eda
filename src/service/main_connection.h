#pragma once
// The main database connection of start-up: it only proves that the configured credentials work;
// sessions open connections of their own.
#include <filesystem>
#include <memory>

#include "config/credentials.h"
#include "config/settings.h"

namespace service {

class MainConnection {
 public:
  virtual ~MainConnection() = default;
  // Connects with these values; throws std::exception carrying the database's message.
  virtual void Connect(const config::ConnectionCredentials& credentials) = 0;
  virtual void Disconnect() = 0;
  virtual bool Connected() const = 0;
};

// The connection through the data-access layer: Oracle net service names use the settings' ODBC
// driver, with the client's network configuration looked up in the home folder.
std::unique_ptr<MainConnection> MakeDatabaseConnection(const config::ProcessSettings& settings,
                                                       const std::filesystem::path& home);

}  // namespace service
