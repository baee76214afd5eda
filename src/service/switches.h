#pragma once
// The command line: INSTALL, UNINSTALL and SILENT in any case with "/", "-" or "--" before them, plus
// --home DIR, --help and --version; then, optionally, a command word ("journal") and its own arguments.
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
  // The command word and every argument after it, which the command reads itself; empty without one.
  std::vector<std::string> command;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws UsageError for an unknown switch or word, a missing folder after --home, or install with
// uninstall. A command word is looked for only where a switch may stand, never as the folder of --home.
Switches ParseSwitches(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace service
