/*
 * Runs the data module's start-up connection loop. Each attempt restarts the listeners on ports
 * derived from the sync port text and then connects the main database connection. On a failure the
 * operator is asked whether to reconnect. A Yes makes the next attempt open the login dialog. Its
 * accepted values are stored enciphered in the configuration file and copied to the caller's
 * strings and the shared credentials store.
 */
#include <array>
#include <exception>
#include <stdexcept>
#include <utility>

#include "config/korvy.h"
#include "log/monthly_log.h"
#include "service/data_module.h"
#include "service/operator_prompt.h"
#include "service/ports.h"

namespace service {
namespace {

using synclog::P_Gera_Log;

constexpr char CR = '\r';

std::string FolderText(const std::filesystem::path& folder) {
  std::string text = folder.string();
  // Ensures a trailing slash, so an empty path is logged as "/".
  if (text.empty() || text.back() != '/') text.push_back('/');
  return text;
}

}  // namespace

bool DataModule::F_Realiza_Conexao(config::IniFile& file, std::string& vPath_Database, std::string& vUsuario,
                                   std::string& vSenha, std::string& vPortaSync) {
  P_Gera_Log("Realizando conexão");
  bool vLoginPrompt = false;
  config::ConnectionCredentials parameters;  // what the main connection was last given
  for (;;) {
    std::string vMsgErro =
        std::string("Atenção, não foi possível conectar ao banco de dados Oracle!") + CR + "Dados de Conexão: " + CR;
    bool result = false;
    std::string vErro;
    try {
      // Each attempt restarts the listeners before touching the database, so a port or listener
      // failure also leads to the reconnect question.
      listeners_.Stop();
      ports_ = DeriveListenerPorts(vPortaSync, settings_.tcpPort);
      listeners_.Start(ports_);
      connection_.Disconnect();

      if (vLoginPrompt) {
        std::optional<config::ConnectionCredentials> entered =
            prompt_.Login("Assistente de Banco de Dados", parameters);
        if (!entered) throw std::runtime_error("Login cancelado pelo operador");
        parameters = std::move(*entered);
        connection_.Connect(parameters);
        vLoginPrompt = false;
        const std::array<std::pair<std::string_view, const std::string*>, 3> entries{{
            {config::kUserKey, &parameters.user},
            {config::kPasswordKey, &parameters.password},
            {config::kDatabaseKey, &parameters.database},
        }};
        for (const auto& [key, value] : entries) config::StoreEnciphered(file, key, *value);
        vUsuario = parameters.user;
        vSenha = parameters.password;
        vPath_Database = parameters.database;
        credentials_.Replace(parameters);
      }

      // After a successful login the connection is already up and this is skipped; otherwise the
      // caller's stored values are used.
      if (!connection_.Connected()) {
        P_Gera_Log("Executável - Windows 64");
        P_Gera_Log("Caminho executável: " + FolderText(home_));
        parameters = {vUsuario, vSenha, vPath_Database};
        connection_.Connect(parameters);
        P_Gera_Log("Conexão realizada com sucesso");
      }
      result = connection_.Connected();
    } catch (const ListenerConfigurationError&) {
      throw;  // no reconnection mends a malformed setting
    } catch (const TlsError&) {
      throw;  // nor a missing or broken certificate
    } catch (const std::exception& error) {
      vErro = error.what();
      if (vErro.empty()) vErro = "erro desconhecido";
      vMsgErro += "Database: " + HidePassword(parameters.database) + CR + "Usuário: " + parameters.user;
      P_Gera_Log("Erro ao conectar: " + vErro);
      lastConnectionError_ = vErro;
    }
    // With no error the connection state is returned. After an error, a No answer returns false,
    // since result was never set in the failed attempt.
    if (vErro.empty()) return result;
    if (!prompt_.AskYesNo("Assistente", vMsgErro + CR + "Erro: " + vErro + CR + "Deseja reconectar?")) return result;
    vLoginPrompt = true;
  }
}

}  // namespace service
