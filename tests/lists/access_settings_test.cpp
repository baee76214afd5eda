// The operators' password key: a setting of the configuration file with the ERP's key as default.
#include <gtest/gtest.h>

#include "config/ini_file.h"
#include "lists/access_settings.h"

namespace {

TEST(AccessListSettings, ReadsThePasswordKeyOrKeepsTheDefault) {
  struct Case {
    const char* ini;
    const char* key;
  };
  for (const Case& c : {Case{"", "QPLUNA-VORTE"}, Case{"[SERVICO]\nPORTA_TCP=9000\n", "QPLUNA-VORTE"},
                        Case{"[SERVICO]\nCHAVE_SENHA_OPERADOR=\n", "QPLUNA-VORTE"},
                        Case{"[servico]\nchave_senha_operador=Outra'Chave\n", "Outra'Chave"},
                        Case{"[OUTRA]\nCHAVE_SENHA_OPERADOR=X\n", "QPLUNA-VORTE"}}) {
    EXPECT_EQ(lists::AccessListSettingsFrom(config::IniFile::FromText(c.ini)).passwordKey, c.key) << c.ini;
  }
}

}  // namespace
