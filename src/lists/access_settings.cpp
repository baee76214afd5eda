/*
 * Builds the access list settings, replacing the default password key only with a present,
 * non-empty configured value.
 */
#include "lists/access_settings.h"

#include "config/ini_file.h"
#include "config/settings.h"

namespace lists {

AccessListSettings AccessListSettingsFrom(const config::IniFile& file) {
  AccessListSettings settings;
  if (auto key = file.Read(config::kSettingsSection, kPasswordKeySetting); key && !key->empty()) {
    settings.passwordKey = *key;
  }
  return settings;
}

}  // namespace lists
