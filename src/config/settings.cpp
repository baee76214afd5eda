/*
 * Builds the process settings: folder defaults overridden by the environment, then the optional
 * "SERVICO" section, whose values are checked before they are stored.
 */
#include "config/settings.h"

#include <cstdlib>
#include <stdexcept>

#include "config/crypt.h"

namespace config {
namespace {

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset, so the default is kept.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::uint16_t ParsePort(std::string_view setting, const std::string& text) {
  std::size_t used = 0;
  long value = -1;
  try {
    value = std::stol(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // std::stol skips leading whitespace and accepts a sign, so the first-character tests reject "
  // 80" and "+80"; the used count rejects "80x" (2 of 3 read), and the range rejects "0", "-5" and
  // "70000". An empty text fails the range test before front() is read.
  if (used != text.size() || value < 1 || value > 65535 || text.front() == '+' || text.front() == ' ')
    throw std::invalid_argument(std::string(setting) + ": porta inválida \"" + text + "\"");
  return static_cast<std::uint16_t>(value);
}

// A login name as useradd accepts it, or a numeric user id.
bool IsUserName(const std::string& name) {
  if (name.empty() || name.size() > 32) return false;
  const auto allowed = [](char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
  };
  // All digits is taken as a numeric user id, at any length up to 32.
  if (name.find_first_not_of("0123456789") == std::string::npos) return true;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (!allowed(name[i], i == 0) && !(name[i] == '$' && i + 1 == name.size())) return false;
  return true;
}

}  // namespace

ProcessSettings SettingsFromEnvironment() {
  ProcessSettings settings;
  if (auto folder = Environment("SYNC_SYSTEM_FOLDER")) settings.systemFolder = *folder;
  if (auto folder = Environment("SYNC_UNIT_FOLDER")) settings.unitFolder = *folder;
  return settings;
}

void ApplySettingsSection(const IniFile& file, ProcessSettings& settings) {
  // Empty values leave the default in place.
  if (auto driver = file.Read(kSettingsSection, "DRIVER_ORACLE"); driver && !driver->empty())
    settings.oracleDriver = *driver;
  if (auto port = file.Read(kSettingsSection, "PORTA_TCP"); port && !port->empty())
    settings.tcpPort = ParsePort("PORTA_TCP", *port);
  if (auto key = file.Read(kSettingsSection, "CHAVE_CRIPTOGRAFIA"); key && !key->empty()) {
    try {
      CheckCipherKey(*key);
    } catch (const std::invalid_argument& error) {
      // The error is rethrown with the setting's name in front, so the message says which entry is
      // wrong.
      throw std::invalid_argument(std::string("CHAVE_CRIPTOGRAFIA: ") + error.what());
    }
    settings.cipherKey = *key;
  }
  if (auto user = file.Read(kSettingsSection, "USUARIO_SERVICO"); user && !user->empty()) {
    if (!IsUserName(*user)) throw std::invalid_argument("USUARIO_SERVICO: nome de usuário inválido \"" + *user + "\"");
    settings.serviceUser = *user;
  }
}

}  // namespace config
