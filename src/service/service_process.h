#pragma once
// The process: the command line, the start-up sequence in its documented order (service object,
// server container with nothing listening, data module whose creation connects, then the run step),
// and the run step itself (install, uninstall, or serve until SIGTERM/SIGINT).
#include <string>
#include <vector>

namespace service {

// Exit codes beyond the start-up results (dataModule.h): 0 served and stopped, or installed.
inline constexpr int kExitInstallFailed = 4;
inline constexpr int kExitUsage = 64;

int RunService(const std::vector<std::string>& arguments);

}  // namespace service
