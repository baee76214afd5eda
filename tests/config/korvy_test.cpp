/*
 * Tests how the connection settings in the ini file are enciphered and read back.
 * P_Cryptografia_Conexao turns a plain CONEXAO section into one whose section name, keys and
 * non-empty values are Crypt "C" upper hex. LoadEnciphered and F_CarregaKorvy find entries by
 * deciphering names. StoreEnciphered replaces or adds a value. EncipherPlainEntries does the same
 * for chosen keys of a named plain section. P_Cryptografia_Porta repairs the sync port.
 * CaminhoArquivoIni picks and logs the file to use.
 */
#include <gtest/gtest.h>

#include "config/crypt.h"
#include "config/korvy.h"
#include "log/home_folder.h"
#include "tests/support/erp_database.h"

namespace {

using config::Crypt;
using config::IniFile;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

bool IsHexOfLength(const std::string& text, std::size_t length) {
  return text.size() == length && text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// The expected hex lengths follow 2 plus 2 per character: CONEXAO and USUARIO have 7 characters,
// so 16; PASS has 4, so 10; SERVER has 6, so 14.
TEST(KorvyTest, APlainConnectionSectionIsEncipheredInPlace) {
  TempDir folder;
  const auto path = folder / "Korvylk32.dll";
  WriteFile(path,
            "[CONEXAO]\nUSUARIO=vendas\nPASS=s3nh@ forte\nSERVER=ERP_PROD\n"
            "[SINCRONISMO]\nPORTA_SINCRONISMO=8080\n");
  IniFile file(path);
  config::P_Cryptografia_Conexao(file);

  const IniFile reread(path);
  // The enciphered section comes after SINCRONISMO, which shows the plain section was removed and
  // the new one appended.
  const auto sections = reread.ReadSections();
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0], "SINCRONISMO");
  EXPECT_TRUE(IsHexOfLength(sections[1], 16)) << sections[1];
  EXPECT_EQ(Crypt("D", sections[1]), "CONEXAO");
  const auto keys = reread.ReadSection(sections[1]);
  ASSERT_EQ(keys.size(), 3u);
  const std::pair<std::size_t, const char*> expected[] = {{16, "USUARIO"}, {10, "PASS"}, {14, "SERVER"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(IsHexOfLength(keys[i], expected[i].first)) << keys[i];
    EXPECT_EQ(Crypt("D", keys[i]), expected[i].second);
  }
  EXPECT_EQ(config::LoadEnciphered(reread, "USUARIO"), "vendas");
  EXPECT_EQ(config::LoadEnciphered(reread, "PASS"), "s3nh@ forte");
  EXPECT_EQ(config::LoadEnciphered(reread, "SERVER"), "ERP_PROD");
  EXPECT_EQ(reread.ReadString("SINCRONISMO", "PORTA_SINCRONISMO", ""), "8080");
  EXPECT_EQ(ReadFile(path).find("vendas"), std::string::npos);

  // A second start finds no plain section and leaves the file alone.
  const std::string before = ReadFile(path);
  IniFile again(path);
  config::P_Cryptografia_Conexao(again);
  EXPECT_EQ(ReadFile(path), before);
}

// An empty plain value is written as an empty value under an enciphered key, and it loads as
// empty.
TEST(KorvyTest, EmptyPlainValuesAreWrittenEmptyAndLoadEmpty) {
  TempDir folder;
  const auto path = folder / "k.ini";
  WriteFile(path, "[conexao]\nUSUARIO=\n");
  IniFile plain(path);
  config::P_Cryptografia_Conexao(plain);
  const IniFile reread(path);
  ASSERT_EQ(reread.ReadSections().size(), 1u);
  for (const std::string& key : reread.ReadSection(reread.ReadSections()[0]))
    EXPECT_EQ(reread.ReadString(reread.ReadSections()[0], key, "?"), "");
  EXPECT_EQ(config::LoadEnciphered(reread, "USUARIO"), "");
}

// The lookup skips the plain CONEXAO section and the key NAO_HEX, which is not hex. On a match it
// returns the stored ciphertext value, not the plain text, together with the stored section and
// key names. Names compare case-sensitively, so "usuario" misses.
TEST(KorvyTest, LookupFindsEntriesByDecipheringAndSkipsWhatCannotBeDeciphered) {
  const std::string section = Crypt("C", "CONEXAO");
  const std::string userKey = Crypt("C", "USUARIO");
  const std::string userValue = Crypt("C", "vendas");
  const IniFile file = IniFile::FromText("[SINCRONISMO]\nPORTA_SINCRONISMO=211\n[CONEXAO]\nUSUARIO=plain\n[" + section +
                                         "]\n" + "NAO_HEX=1\n" + userKey + "=" + userValue + "\n");

  std::string value, storedSection, storedKey;
  ASSERT_TRUE(config::F_CarregaKorvy(file, "USUARIO", value, storedSection, storedKey));
  EXPECT_EQ(value, userValue);
  EXPECT_EQ(storedSection, section);
  EXPECT_EQ(storedKey, userKey);

  EXPECT_FALSE(config::F_CarregaKorvy(file, "PASS", value, storedSection, storedKey));
  // A miss empties the value but leaves the names of the last pair it deciphered.
  EXPECT_EQ(value, "");
  EXPECT_EQ(storedSection, section);  // the last pair visited
  EXPECT_EQ(storedKey, userKey);
  EXPECT_FALSE(config::F_CarregaKorvy(file, "usuario", value, storedSection, storedKey));
}

// The plain section becomes a second enciphered section instead of merging into the first. Lookups
// return the first match, "antigo".
TEST(KorvyTest, APlainSectionBesideAnEncipheredOneAddsASecondAndTheFirstMatchWins) {
  TempDir folder;
  const auto path = folder / "Korvylk32.dll";
  WriteFile(path, "[" + Crypt("C", "CONEXAO") + "]\n" + Crypt("C", "USUARIO") + "=" + Crypt("C", "antigo") +
                      "\n[CONEXAO]\nUSUARIO=novo\n");
  IniFile file(path);
  config::P_Cryptografia_Conexao(file);
  EXPECT_EQ(file.ReadSections().size(), 2u);
  EXPECT_EQ(config::LoadEnciphered(file, "USUARIO"), "antigo");
}

// The key names and their order stay the same, and only the ciphertext value changes. Because
// every encipherment draws new bytes, the stored text differs from the old one.
TEST(KorvyTest, StoringReplacesTheCiphertextUnderTheStoredNamesOrAddsTheEntry) {
  TempDir folder;
  const auto path = folder / "Korvylk32.dll";
  WriteFile(path, "[CONEXAO]\nUSUARIO=velho\nPASS=velha\n");
  IniFile file(path);
  config::P_Cryptografia_Conexao(file);
  const std::string section = file.ReadSections()[0];
  const auto keys = file.ReadSection(section);
  const std::string oldValue = file.ReadString(section, keys[0], "");

  config::StoreEnciphered(file, "USUARIO", "novo");
  EXPECT_EQ(file.ReadSection(section), keys);
  EXPECT_NE(file.ReadString(section, keys[0], ""), oldValue);
  EXPECT_EQ(config::LoadEnciphered(IniFile(path), "USUARIO"), "novo");

  // SERVER was never written: the entered value gets its own entry in the same section.
  IniFile withoutServer(path);
  config::StoreEnciphered(withoutServer, "SERVER", "ERP");
  EXPECT_EQ(IniFile(path).ReadSections().size(), 1u);
  EXPECT_EQ(config::LoadEnciphered(IniFile(path), "SERVER"), "ERP");
}

// Only the listed keys are enciphered, each in its own position; ENDERECO and MAX_SESSOES stay
// plain. "1234ABCD" looks like hex yet is still taken as plain and enciphered. A key that is
// absent loads as "".
TEST(KorvyTest, PlainEntriesOfAPlainSectionAreEncipheredInPlaceAndAHandWrittenOneWins) {
  TempDir folder;
  const auto path = folder / "Korvylk32.dll";
  const std::string_view keys[] = {"USUARIO", "SENHA"};
  WriteFile(path, "[RPC]\nENDERECO=127.0.0.1\nUSUARIO=movel\nSENHA=1234ABCD\nMAX_SESSOES=7\n");
  {
    IniFile file(path);
    config::EncipherPlainEntries(file, "RPC", keys);
  }
  IniFile file(path);
  const std::vector<std::string> names = file.ReadSection("RPC");
  ASSERT_EQ(names.size(), 4u) << ReadFile(path);
  EXPECT_EQ(names[0], "ENDERECO");
  EXPECT_EQ(Crypt("D", names[1]), "USUARIO");
  EXPECT_EQ(Crypt("D", names[2]), "SENHA");
  EXPECT_EQ(names[3], "MAX_SESSOES");
  EXPECT_EQ(config::LoadEncipheredEntry(file, "RPC", "USUARIO"), "movel");
  EXPECT_EQ(config::LoadEncipheredEntry(file, "RPC", "SENHA"), "1234ABCD");  // hex-looking, still plain
  EXPECT_EQ(config::LoadEncipheredEntry(file, "RPC", "OUTRA"), "");
  EXPECT_EQ(ReadFile(path).find("movel"), std::string::npos);

  // A new plain value replaces the enciphered one; enciphering again changes nothing else.
  file.WriteString("RPC", "SENHA", "nova");
  config::EncipherPlainEntries(file, "RPC", keys);
  config::EncipherPlainEntries(file, "RPC", keys);
  EXPECT_EQ(file.ReadSection("RPC").size(), 4u) << ReadFile(path);
  EXPECT_EQ(config::LoadEncipheredEntry(IniFile(path), "RPC", "SENHA"), "nova");
  EXPECT_EQ(config::LoadEncipheredEntry(IniFile(path), "RPC", "USUARIO"), "movel");
}

// The missing PORTA_SINCRONISMO gets 211, OUTRA is kept, and CONEXAO_SYNC is removed.
TEST(KorvyTest, PortRepairWritesTheDefaultAndDropsTheObsoleteSection) {
  TempDir folder;
  const auto path = folder / "Korvylk32.dll";
  WriteFile(path, "[CONEXAO_SYNC]\nIP=1.2.3.4\n[SINCRONISMO]\nOUTRA=1\n");
  IniFile file(path);
  config::P_Cryptografia_Porta(file);
  const IniFile reread(path);
  EXPECT_EQ(reread.ReadString("SINCRONISMO", "PORTA_SINCRONISMO", ""), "211");
  EXPECT_EQ(reread.ReadString("SINCRONISMO", "OUTRA", ""), "1");
  EXPECT_FALSE(reread.SectionExists("CONEXAO_SYNC"));
}

// When neither folder has the file the result is an empty path; the system folder is used when
// only it has one; the home folder wins once it has one too. Each choice, the empty one included,
// is logged as a "Caminho Korvylk:" line in the LOG folder under the home folder.
TEST(KorvyTest, TheFileBesideTheServerWinsOverTheSystemFolderAndTheChoiceIsLogged) {
  TempDir home, system;
  synclog::SetHomeFolder(home.path());
  EXPECT_EQ(config::CaminhoArquivoIni(home.path(), system.path()), std::filesystem::path());
  WriteFile(system / "Korvylk32.dll", "[S]\n");
  EXPECT_EQ(config::CaminhoArquivoIni(home.path(), system.path()), system / "Korvylk32.dll");
  WriteFile(home / "Korvylk32.dll", "[S]\n");
  EXPECT_EQ(config::CaminhoArquivoIni(home.path(), system.path()), home / "Korvylk32.dll");

  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(home / "LOG")) log += ReadFile(entry.path());
  EXPECT_NE(log.find(" - Caminho Korvylk: \r\n"), std::string::npos);
  EXPECT_NE(log.find(" - Caminho Korvylk: " + (system / "Korvylk32.dll").string() + "\r\n"), std::string::npos);
  EXPECT_NE(log.find(" - Caminho Korvylk: " + (home / "Korvylk32.dll").string() + "\r\n"), std::string::npos);
}

}  // namespace
