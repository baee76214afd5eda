#include "service/connect_options.h"

namespace service {

db::ConnectOptions ConnectOptionsFor(const config::ProcessSettings& settings, const std::filesystem::path& home) {
  db::ConnectOptions options;
  options.oracle_driver = settings.oracle_driver;
  options.oracle_driver_setting = "DRIVER_ORACLE (seção SERVICO do arquivo de configuração)";
  options.tns_admin = home.string();
  return options;
}

}  // namespace service
