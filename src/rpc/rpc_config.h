#pragma once
// The listeners' settings from section "RPC" of the configuration file (docs/http.md lists them).
#include "config/ini_file.h"
#include "rpc/settings.h"

namespace rpc {

inline constexpr std::string_view kRpcSection = "RPC";

// Applies the "RPC" section over settings. The credentials "USUARIO" and "SENHA" are read from their
// enciphered entries (name and value enciphered, see EncipherRpcCredentials). Throws
// std::invalid_argument naming the key when a value is malformed or a credential is still plain.
void ApplyRpcSection(const config::IniFile& file, RpcSettings& settings);

// Enciphers in place the credentials the administrator wrote in plain text ("USUARIO=...",
// "SENHA=..."), as start-up does with the connection section.
void EncipherRpcCredentials(config::IniFile& file);

}  // namespace rpc
