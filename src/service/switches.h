#pragma once
// The command line: INSTALL, UNINSTALL and SILENT in any case with "/", "-" or "--" before them, plus
// --home DIR, --help and --version.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace service {

struct Switches {
  bool install = false;
  bool uninstall = false;
  bool silent = false;
  bool help = false;
  bool version = false;
  std::optional<std::string> home;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws UsageError for an unknown switch, a missing folder after --home, or install with uninstall.
Switches ParseSwitches(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace service
