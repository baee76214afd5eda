#pragma once
// The global data module: reads the configuration, fills the connection values, starts the
// listeners and opens the main database connection, logging every step.
#include <filesystem>
#include <string>

#include "config/credentials.h"
#include "config/ini_file.h"
#include "config/settings.h"
#include "service/listeners.h"
#include "service/main_connection.h"
#include "service/operator_prompt.h"

namespace service {

// How start-up ended.
enum class StartupResult {
  kServing = 0,             // listeners up, database connected
  kConnectionDeclined = 1,  // the connection failed and the operator did not retry
  kNoConfigFile = 2,        // the configuration file is in neither folder
  kBadConfiguration = 3,    // the file cannot be read, written or deciphered, or a setting is wrong
  kTlsFailed = 5,           // the TLS certificate or key is missing or cannot be loaded
};

class DataModule {
 public:
  DataModule(std::filesystem::path home, config::ProcessSettings& settings, ServerContext& context,
             Listeners& listeners, MainConnection& connection, OperatorPrompt& prompt,
             config::CredentialsStore& credentials);

  // The start-up routine: every step in order, with its log lines.
  StartupResult ControlaCreate();

  // Starts the listeners and connects, asking the operator whether to retry after a failure; a retry
  // goes through the login dialog and the values entered there are enciphered back into the file.
  // True when the main connection is open at the end.
  bool F_Realiza_Conexao(config::IniFile& file, std::string& vPath_Database, std::string& vUsuario, std::string& vSenha,
                         std::string& vPortaSync);

  const ListenerPorts& ports() const { return ports_; }
  // Why start-up did not end serving, as logged; empty while it has not failed.
  const std::string& failure() const { return failure_; }

 private:
  std::filesystem::path home_;
  config::ProcessSettings& settings_;
  ServerContext& context_;
  Listeners& listeners_;
  MainConnection& connection_;
  OperatorPrompt& prompt_;
  config::CredentialsStore& credentials_;
  ListenerPorts ports_;
  std::string failure_;
  std::string lastConnectionError_;

  StartupResult Fail(StartupResult result, std::string reason);
};

}  // namespace service
