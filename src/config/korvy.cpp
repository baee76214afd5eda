#include "config/korvy.h"

#include <system_error>

#include "config/crypt.h"
#include "log/monthly_log.h"

namespace config {
namespace {

bool Exists(const std::filesystem::path& file) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(file, ignored);
}

}  // namespace

std::filesystem::path CaminhoArquivoIni(const std::filesystem::path& home, const std::filesystem::path& systemFolder) {
  std::filesystem::path result;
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
      if (section == kPlainConnectionSection) continue;
      try {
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
  for (std::string_view other : {kUserKey, kPasswordKey, kDatabaseKey})
    if (homeSection.empty() && F_CarregaKorvy(file, other, stored, section, name)) homeSection = section;
  if (homeSection.empty()) homeSection = Crypt("C", kPlainConnectionSection);
  file.WriteString(homeSection, Crypt("C", key), Crypt("C", value));
}

}  // namespace config
