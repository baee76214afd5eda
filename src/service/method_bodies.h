#pragma once
// Every module built into the server registers its method bodies here, once, before the listeners
// start. A published method whose module is not registered answers that it is not yet available;
// start-up reports which ones on standard error.
#include <filesystem>

#include "config/ini_file.h"
#include "rpc/registry.h"

namespace service {

// Registers the bodies of every module; `file` is the configuration file (nullptr: defaults).
void RegisterMethodBodies(rpc::Registry& registry, const std::filesystem::path& home, const config::IniFile* file);
// The same without the utility methods (which an in-process test server registers on its own).
void RegisterModuleMethodBodies(rpc::Registry& registry, const std::filesystem::path& home,
                                const config::IniFile* file);

// The log line that reports the published methods without a body ("" when every one has one).
std::string MethodsWithoutBodyLine(const rpc::Registry& registry);

}  // namespace service
