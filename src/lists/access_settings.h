#pragma once
// Settings of the access lists. The key that deciphers the operators' passwords (CRIPT) lives in the
// "SERVICO" section of the configuration file as CHAVE_SENHA_OPERADOR; without it the ERP's own key
// is used.
#include <string>

namespace config {
class IniFile;
}

namespace lists {

inline constexpr const char* kDefaultPasswordKey = "QPLUNA-VORTE";
inline constexpr const char* kPasswordKeySetting = "CHAVE_SENHA_OPERADOR";

struct AccessListSettings {
  std::string passwordKey = kDefaultPasswordKey;
};

// Reads CHAVE_SENHA_OPERADOR from the "SERVICO" section; an absent or empty value keeps the default.
AccessListSettings AccessListSettingsFrom(const config::IniFile& file);

}  // namespace lists
