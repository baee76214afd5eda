/*
 * Checks that the [SERVICO] section of an INI text overrides the ProcessSettings defaults. It also
 * checks that each malformed value is refused with an invalid_argument whose message starts with
 * the setting's name.
 */
#include <gtest/gtest.h>

#include "config/crypt.h"
#include "config/settings.h"

namespace {

using config::IniFile;

TEST(SettingsTest, TheServiceSectionOverridesTheDefaults) {
  config::ProcessSettings settings;
  EXPECT_EQ(settings.systemFolder, "/etc/SyncService_Calvet/");
  EXPECT_FALSE(settings.tcpPort);
  // A 97-character key with a trailing '[' shows that a long key is taken verbatim, bracket
  // included.
  const std::string key(97, 'Q');
  config::ApplySettingsSection(IniFile::FromText("[SERVICO]\nDRIVER_ORACLE=Oracle 19 ODBC driver\nPORTA_TCP=14604\n"
                                                 "CHAVE_CRIPTOGRAFIA=" +
                                                 key + "[\nUSUARIO_SERVICO=sync\n"),
                               settings);
  EXPECT_EQ(settings.oracleDriver, "Oracle 19 ODBC driver");
  EXPECT_EQ(settings.tcpPort, 14604);
  EXPECT_EQ(settings.cipherKey, key + "[");
  EXPECT_EQ(settings.serviceUser, "sync");
}

TEST(SettingsTest, MalformedSettingsAreRefusedNamingTheSetting) {
  for (const char* line :
       {"PORTA_TCP=abc", "PORTA_TCP=70000", "PORTA_TCP=0", "PORTA_TCP=12x", "CHAVE_CRIPTOGRAFIA=curta",
        "USUARIO_SERVICO=a/b", "USUARIO_SERVICO=sync vendas", "USUARIO_SERVICO=-sync"}) {
    config::ProcessSettings settings;
    try {
      config::ApplySettingsSection(IniFile::FromText(std::string("[SERVICO]\n") + line), settings);
      ADD_FAILURE() << line;
    } catch (const std::invalid_argument& error) {
      // The message must begin with the text before '=', e.g. "PORTA_TCP" for "PORTA_TCP=70000";
      // rfind at position 0 works as a prefix test.
      EXPECT_EQ(std::string(error.what()).rfind(std::string(line).substr(0, std::string(line).find('=')), 0), 0u)
          << error.what();
    }
  }
}

}  // namespace
