/*
 * Finds the configuration file and moves connection values between a plain section and entries
 * whose section, key and value all pass through Crypt. Lookups go through F_CarregaKorvy, which
 * scans every section and key and compares the "D" conversion of each key name with the wanted
 * name, so stored names are never computed in advance. The writers build on IniFile, which saves
 * each change at once; StoreEnciphered reuses the section and key names F_CarregaKorvy reports to
 * overwrite an entry where it stands.
 */
#include "config/korvy.h"

#include <system_error>

#include "config/crypt.h"
#include "log/monthly_log.h"

namespace config {
namespace {

// The error_code overload swallows errors, so an unreadable folder counts as no file.
bool Exists(const std::filesystem::path& file) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(file, ignored);
}

// The stored name of the enciphered entry of section named key; empty when there is none.
std::string EncipheredEntryName(const IniFile& file, std::string_view section, std::string_view key) {
  // A name whose conversion throws is not an enciphered entry and is skipped; the first match in
  // file order wins.
  for (const std::string& name : file.ReadSection(section)) {
    try {
      if (Crypt("D", name) == key) return name;
    } catch (const CryptConversionError&) {
    }
  }
  return {};
}

}  // namespace

std::filesystem::path CaminhoArquivoIni(const std::filesystem::path& home, const std::filesystem::path& systemFolder) {
  std::filesystem::path result;
  // The home folder is checked first, so a file there hides one in the system folder.
  if (Exists(home / kConfigFileName))
    result = home / kConfigFileName;
  else if (!systemFolder.empty() && Exists(systemFolder / kConfigFileName))
    result = systemFolder / kConfigFileName;
  synclog::P_Gera_Log("Caminho Korvylk: " + result.string());
  return result;
}

bool F_CarregaKorvy(const IniFile& vFileIni, std::string_view vChave, std::string& vValor_Ori, std::string& vDescr,
                    std::string& vDescr1) {
  vValor_Ori.clear();
  vDescr.clear();
  vDescr1.clear();
  for (const std::string& section : vFileIni.ReadSections()) {
    for (const std::string& key : vFileIni.ReadSection(section)) {
      vDescr = section;
      vDescr1 = key;
      // Keys of the plain section never match, even when their names happen to convert.
      if (section == kPlainConnectionSection) continue;
      try {
        // The result is unused: the call only tests that the section name converts, and a throw
        // skips every key of that section.
        Crypt("D", section);
        if (Crypt("D", key) != vChave) continue;
      } catch (const CryptConversionError&) {
        continue;
      }
      vValor_Ori = vFileIni.ReadString(section, key, "");
      return true;
    }
  }
  return false;
}

void P_Cryptografia_Conexao(IniFile& vIniFile) {
  if (!vIniFile.ValueExists(kPlainConnectionSection, kUserKey)) return;
  const std::string user = vIniFile.ReadString(kPlainConnectionSection, kUserKey, "");
  const std::string password = vIniFile.ReadString(kPlainConnectionSection, kPasswordKey, "");
  const std::string database = vIniFile.ReadString(kPlainConnectionSection, kDatabaseKey, "");
  const std::string section = Crypt("C", kPlainConnectionSection);
  vIniFile.WriteString(section, Crypt("C", kUserKey), Crypt("C", user));
  vIniFile.WriteString(section, Crypt("C", kPasswordKey), Crypt("C", password));
  vIniFile.WriteString(section, Crypt("C", kDatabaseKey), Crypt("C", database));
  vIniFile.EraseSection(kPlainConnectionSection);
}

void P_Cryptografia_Porta(IniFile& vIniFile) {
  vIniFile.WriteString(kPortSection, kPortKey, kDefaultPort);
  vIniFile.EraseSection(kObsoleteSection);
}

std::string LoadEnciphered(const IniFile& file, std::string_view key) {
  std::string stored, section, name;
  // An entry found with an empty value gives an empty result without calling Crypt.
  if (!F_CarregaKorvy(file, key, stored, section, name) || stored.empty()) return {};
  return Crypt("D", stored);
}

void StoreEnciphered(IniFile& file, std::string_view key, std::string_view value) {
  std::string stored, section, name;
  if (F_CarregaKorvy(file, key, stored, section, name)) {
    file.WriteString(section, name, Crypt("C", value));
    return;
  }
  // Not found: put it beside the other connection entries, in a new enciphered section if needed.
  std::string homeSection;
  // The first of user, password and database that is found supplies the section; the loop
  // overwrites section and name, which are not used afterwards.
  for (std::string_view other : {kUserKey, kPasswordKey, kDatabaseKey})
    if (homeSection.empty() && F_CarregaKorvy(file, other, stored, section, name)) homeSection = section;
  if (homeSection.empty()) homeSection = Crypt("C", kPlainConnectionSection);
  file.WriteString(homeSection, Crypt("C", key), Crypt("C", value));
}

void EncipherPlainEntries(IniFile& file, std::string_view section, std::span<const std::string_view> keys) {
  for (std::string_view key : keys) {
    const std::optional<std::string> plain = file.Read(section, key);
    if (!plain) continue;
    // The search is repeated after each removal because ReplaceKey with an empty new key deletes
    // the entry and changes the section's key list.
    for (std::string old = EncipheredEntryName(file, section, key); !old.empty();
         old = EncipheredEntryName(file, section, key))
      file.ReplaceKey(section, old, {}, {});
    // This comes last, so the plain entry keeps its position while taking the enciphered name and
    // value.
    file.ReplaceKey(section, key, Crypt("C", key), Crypt("C", *plain));
  }
}

std::string LoadEncipheredEntry(const IniFile& file, std::string_view section, std::string_view key) {
  const std::string name = EncipheredEntryName(file, section, key);
  return name.empty() ? std::string() : Crypt("D", file.ReadString(section, name, ""));
}

}  // namespace config
