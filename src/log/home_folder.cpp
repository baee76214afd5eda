/*
 * Holds the process-wide home folder, which defaults to the running executable's folder, and
 * rewrites occurrences of that folder in a text as relative paths.
 */
#include "log/home_folder.h"

#include <system_error>

namespace synclog {
namespace {

// Initialised from ExecutableFolder on first use; SetHomeFolder replaces it in place.
std::filesystem::path& Home() {
  static std::filesystem::path home = ExecutableFolder();
  return home;
}

}  // namespace

std::filesystem::path ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // When /proc/self/exe cannot be read, the current directory is used instead; if that also fails,
  // current_path(error) yields an empty path.
  if (error) return std::filesystem::current_path(error);
  return exe.parent_path();
}

const std::filesystem::path& HomeFolder() { return Home(); }

void SetHomeFolder(std::filesystem::path folder) { Home() = std::move(folder); }

namespace {
// Characters that continue a path name: a match of the home folder followed or preceded by one of
// them is part of another name ("/srv/sync" inside "/srv/sync2" or "/a/srv/sync").
bool ContinuesName(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == '/' || static_cast<unsigned char>(c) >= 0x80;
}
}  // namespace

std::string RelativeToHome(std::string_view text) {
  std::string home = HomeFolder().lexically_normal().string();
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // A home of "/" or a relative path leaves the text unchanged.
  if (home.size() <= 1 || home.front() != '/') return std::string(text);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(home); at != std::string_view::npos; at = text.find(home, at + 1)) {
    const std::size_t end = at + home.size();
    if (at < from || (at > 0 && ContinuesName(text[at - 1]))) continue;
    // For example, with home "/srv/sync", "/srv/sync/LOG" drops the home and its slash to give
    // "LOG".
    const bool inside = end < text.size() && text[end] == '/' && end + 1 < text.size() && ContinuesName(text[end + 1]);
    // "/srv/sync2" is a longer name and is skipped, while "/srv/sync." and "/srv/sync," are
    // treated differently: '.' continues the name, ',' does not.
    if (!inside && end < text.size() && ContinuesName(text[end]) && text[end] != '/') continue;
    out.append(text.substr(from, at - from));
    if (inside) {
      from = end + 1;
    } else {
      // A home folder that stands alone is written as ".".
      out += '.';
      from = end;
    }
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace synclog
