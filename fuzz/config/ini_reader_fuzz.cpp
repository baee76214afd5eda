// Any bytes as a configuration file: reading never fails, and what the reader finds survives a
// rewrite of the file's text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const config::IniFile file = config::IniFile::FromText(text);
  const config::IniFile again = config::IniFile::FromText(file.Text());
  if (again.ReadSections() != file.ReadSections()) std::abort();
  for (const std::string& section : file.ReadSections()) {
    if (again.ReadSection(section) != file.ReadSection(section)) std::abort();
    for (const std::string& key : file.ReadSection(section))
      if (again.Read(section, key) != file.Read(section, key)) std::abort();
  }
  return 0;
}
