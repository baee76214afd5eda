#pragma once
// Settings of the process beyond the connection values. Two come from the environment because they
// are needed before the configuration file is found or are a matter of the machine; the rest live in
// the plain section "SERVICO" of the configuration file. docs/configuration.md lists them all.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/ini_file.h"

namespace config {

inline constexpr std::string_view kServiceName = "SyncService_Calvet";
inline constexpr std::string_view kSettingsSection = "SERVICO";
// The name the current Oracle client registers its ODBC driver under; the one place it is written
// (docs/database.md explains it).
inline constexpr std::string_view kDefaultOracleDriver = "Oracle 21 ODBC driver";

struct ProcessSettings {
  // Second place searched for the configuration file (environment SYNC_SYSTEM_FOLDER).
  std::filesystem::path systemFolder = "/etc/SyncService_Calvet/";
  // Where --install writes the systemd unit (environment SYNC_UNIT_FOLDER).
  std::filesystem::path unitFolder = "/etc/systemd/system";
  // ODBC driver used for an Oracle net service name ("DRIVER_ORACLE").
  std::string oracleDriver{kDefaultOracleDriver};
  // TCP transport port instead of the one derived from the synchronisation port ("PORTA_TCP").
  std::optional<std::uint16_t> tcpPort;
  // The 98-character cipher key ("CHAVE_CRIPTOGRAFIA"); empty means the built-in default.
  std::string cipherKey;
  // The account the installed systemd unit runs as ("USUARIO_SERVICO"); empty means the owner of
  // the home folder.
  std::string serviceUser;
};

// Defaults, with the environment's folders applied.
ProcessSettings SettingsFromEnvironment();

// Applies the "SERVICO" section of the configuration file. Throws std::invalid_argument naming the
// setting when a value is malformed.
void ApplySettingsSection(const IniFile& file, ProcessSettings& settings);

}  // namespace config
