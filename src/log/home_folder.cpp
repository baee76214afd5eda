#include "log/home_folder.h"

#include <system_error>

namespace synclog {
namespace {

std::filesystem::path& Home() {
  static std::filesystem::path home = ExecutableFolder();
  return home;
}

}  // namespace

std::filesystem::path ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path(error);
  return exe.parent_path();
}

const std::filesystem::path& HomeFolder() { return Home(); }

void SetHomeFolder(std::filesystem::path folder) { Home() = std::move(folder); }

}  // namespace synclog
