/*
 * Builds each database connection's options from the process settings, pointing the Oracle network
 * configuration folder at the home folder.
 */
#include "service/connect_options.h"

namespace service {

db::ConnectOptions ConnectOptionsFor(const config::ProcessSettings& settings, const std::filesystem::path& home) {
  db::ConnectOptions options;
  options.oracleDriver = settings.oracleDriver;
  options.oracleDriverSetting = "DRIVER_ORACLE (seção SERVICO do arquivo de configuração)";
  options.tnsAdmin = home.string();
  return options;
}

}  // namespace service
