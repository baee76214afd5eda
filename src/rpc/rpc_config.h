#pragma once
// The listeners' settings from section "RPC" of the configuration file (docs/http.md lists them).
#include "config/ini_file.h"
#include "rpc/settings.h"

namespace rpc {

inline constexpr std::string_view kRpcSection = "RPC";

// Applies the "RPC" section over settings. "USUARIO" and "SENHA" hold enciphered values
// (config::Crypt "C"). Throws std::invalid_argument naming the key when a value is malformed.
void ApplyRpcSection(const config::IniFile& file, RpcSettings& settings);

}  // namespace rpc
