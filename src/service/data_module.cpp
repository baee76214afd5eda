/*
 * Runs start-up in a fixed order. It finds the configuration file, applies its settings section,
 * sets the cipher key and runs the file's cipher routines. It then reads the deciphered user,
 * password and database and the sync port, stores the credentials, and connects through
 * F_Realiza_Conexao. Every outcome is a StartupResult, and every failure leaves its reason in
 * failure_. The constructor only keeps references, so the objects passed in must outlive the
 * module.
 */
#include "service/data_module.h"

#include <exception>

#include "config/crypt.h"
#include "config/korvy.h"
#include "log/monthly_log.h"
#include "rpc/rpc_config.h"

namespace service {

using synclog::P_Gera_Log;

DataModule::DataModule(std::filesystem::path home, config::ProcessSettings& settings, ServerContext& context,
                       Listeners& listeners, MainConnection& connection, OperatorPrompt& prompt,
                       config::CredentialsStore& credentials)
    : home_(std::move(home)),
      settings_(settings),
      context_(context),
      listeners_(listeners),
      connection_(connection),
      prompt_(prompt),
      credentials_(credentials) {}

// Logs the reason, keeps it for failure() and passes the result through, so a caller can return in
// one step.
StartupResult DataModule::Fail(StartupResult result, std::string reason) {
  P_Gera_Log(reason);
  failure_ = std::move(reason);
  return result;
}

StartupResult DataModule::ControlaCreate() {
  const std::filesystem::path path = config::CaminhoArquivoIni(home_, settings_.systemFolder);
  P_Gera_Log("ControlaCreate");
  // An empty path means the file is in neither the home nor the system folder.
  if (path.empty())
    return Fail(StartupResult::kNoConfigFile, "Arquivo de configuração " + std::string(config::kConfigFileName) +
                                                  " não encontrado em " + home_.string() + " nem em " +
                                                  settings_.systemFolder.string());
  context_.configFile = path;

  std::string vUsuario, vSenha, vDataBase, vPortaSync;
  try {
    config::IniFile file(path);
    config::ApplySettingsSection(file, settings_);
    // Set before any enciphered value is loaded below; an empty key leaves the cipher key as it
    // was.
    if (!settings_.cipherKey.empty()) config::SetCipherKey(settings_.cipherKey);
    config::P_Cryptografia_Conexao(file);
    rpc::EncipherRpcCredentials(file);
    P_Gera_Log("Iniciando aplicação");

    vUsuario = config::LoadEnciphered(file, config::kUserKey);
    vSenha = config::LoadEnciphered(file, config::kPasswordKey);
    vDataBase = config::LoadEnciphered(file, config::kDatabaseKey);

    vPortaSync = file.ReadString(config::kPortSection, config::kPortKey, "");
    P_Gera_Log("Porta sincronismo: " + vPortaSync);
    // A missing port is logged and replaced by kDefaultPort, so start-up goes on.
    if (vPortaSync.empty()) {
      P_Gera_Log("Erro ao ler a porta");
      config::P_Cryptografia_Porta(file);
      vPortaSync = config::kDefaultPort;
    }
    credentials_.Replace({vUsuario, vSenha, vDataBase});
    P_Gera_Log("Capturando dados de conexão da aplicação");

    // The reason is stored directly, without a log line from here. When no connection error was
    // recorded, it reads "conexão não aberta".
    if (!F_Realiza_Conexao(file, vDataBase, vUsuario, vSenha, vPortaSync)) {
      failure_ = "Erro ao conectar: " + (lastConnectionError_.empty() ? "conexão não aberta" : lastConnectionError_);
      return StartupResult::kConnectionDeclined;
    }
  } catch (const TlsError& error) {
    return Fail(StartupResult::kTlsFailed, error.what());
  } catch (const std::exception& error) {
    return Fail(StartupResult::kBadConfiguration, "Erro ao ler a configuração " + path.string() + ": " + error.what());
  }
  return StartupResult::kServing;
}

}  // namespace service
