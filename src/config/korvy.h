#pragma once
// The configuration file "Korvylk32.dll": where it is found, the conversion of a hand-written plain
// connection section into the enciphered form, the lookup of enciphered entries and the port repair.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "config/ini_file.h"

namespace config {

inline constexpr std::string_view kConfigFileName = "Korvylk32.dll";
inline constexpr std::string_view kPlainConnectionSection = "CONEXAO";
inline constexpr std::string_view kUserKey = "USUARIO";
inline constexpr std::string_view kPasswordKey = "PASS";
inline constexpr std::string_view kDatabaseKey = "SERVER";
inline constexpr std::string_view kPortSection = "SINCRONISMO";
inline constexpr std::string_view kPortKey = "PORTA_SINCRONISMO";
inline constexpr std::string_view kDefaultPort = "211";
inline constexpr std::string_view kObsoleteSection = "CONEXAO_SYNC";

// The configuration file in the home folder, else in the system folder; empty when neither exists.
// Logs "Caminho Korvylk: " with the result.
std::filesystem::path CaminhoArquivoIni(const std::filesystem::path& home, const std::filesystem::path& systemFolder);

// Finds the enciphered entry whose deciphered key name is vChave. On success vValor_Ori holds the
// stored (still enciphered) value and vDescr / vDescr1 the stored section and key names; otherwise
// they hold the last pair visited and vValor_Ori is empty.
bool F_CarregaKorvy(const IniFile& vFileIni, std::string_view vChave, std::string& vValor_Ori, std::string& vDescr,
                    std::string& vDescr1);

// Enciphers a plain "CONEXAO" section (one with a "USUARIO" key) in place and erases it.
void P_Cryptografia_Conexao(IniFile& vIniFile);

// Writes the default port "211" and erases the obsolete "CONEXAO_SYNC" section.
void P_Cryptografia_Porta(IniFile& vIniFile);

// The deciphered value of an enciphered entry; empty when the entry is missing or empty. Throws
// CryptConversionError when the stored value is not enciphered text.
std::string LoadEnciphered(const IniFile& file, std::string_view key);

// Replaces an enciphered entry with a new ciphertext of value, under the entry's stored section and
// key names; an entry not found is added to the enciphered section (a new one when there is none).
void StoreEnciphered(IniFile& file, std::string_view key, std::string_view value);

// Enciphers in place the plain entries `keys` of a plain section written by hand: each "KEY=value"
// becomes, at the same place, one entry whose name and value are enciphered; an enciphered entry of
// the same name written before is dropped first, so the hand-written value wins.
void EncipherPlainEntries(IniFile& file, std::string_view section, std::span<const std::string_view> keys);

// The deciphered value of the entry of a plain section whose deciphered name is key; empty when there
// is none.
std::string LoadEncipheredEntry(const IniFile& file, std::string_view section, std::string_view key);

}  // namespace config
