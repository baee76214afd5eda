/*
 * Maps ERP paths to local paths and keeps them inside their folders. PathMap normalises each
 * configured prefix once, longest first. ToLocal matches a normalised ERP path by whole components
 * and hands the remainder to Inside. Inside joins the remainder under the resolved folder,
 * resolves symlinks with weakly_canonical and keeps the result only if its components begin with
 * the root's. RequireInside repeats that resolution on a LocalPath made earlier.
 */
#include "files/erp_paths.h"

#include <algorithm>

#include "config/ini_file.h"
#include "rpc/call.h"
#include "text/ascii.h"

namespace fs = std::filesystem;

namespace files {

namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Windows form means a backslash, or a drive letter with ':'. OR-ing 0x20 lowers an ASCII capital,
// so "D:" and "d:" both count.
bool IsWindowsForm(std::string_view path) {
  return path.find('\\') != std::string_view::npos ||
         (path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z'));
}

// '\' and '/' both as '/', runs of separators as one (a leading "//" of a share name kept), no
// trailing separator.
std::string Normalise(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i] == '\\' ? '/' : path[i];
    // The i > 1 test lets a leading pair through: "\\srv\fotos\" becomes "//srv/fotos", while
    // "C:\ERP\\Imagens" becomes "C:/ERP/Imagens".
    if (c == '/' && !out.empty() && out.back() == '/' && i > 1) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

bool StartsWith(std::string_view path, std::string_view prefix, bool ignoreCase) {
  if (path.size() < prefix.size()) return false;
  const std::string_view head = path.substr(0, prefix.size());
  if (ignoreCase ? !text::EqualsIgnoreCase(head, prefix) : head != prefix) return false;
  // Whole components only: "C:/ERP" matches "C:/ERP/p1.jpg" but not "C:/ERPX/p1.jpg".
  return path.size() == prefix.size() || path[prefix.size()] == '/';
}

bool IsWithin(const fs::path& root, const fs::path& path) {
  const auto [rootEnd, pathIt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  // A root written with a trailing separator ends in an empty component.
  return rootEnd == root.end() || (std::next(rootEnd) == root.end() && rootEnd->empty());
}

fs::path Resolved(const fs::path& path) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(path, ec);
  // An unresolvable path comes back empty, and every caller here treats that as a refusal.
  return ec ? fs::path() : resolved;
}

}  // namespace

FileSettings FileSettingsFrom(const config::IniFile& file) {
  FileSettings settings;
  for (const std::string& key : file.ReadSection(kFolderSection)) {
    const std::optional<std::string> value = file.Read(kFolderSection, key);
    // An empty key, or a missing or empty value, is skipped rather than mapped.
    if (key.empty() || !value || value->empty()) continue;
    settings.folders.push_back({key, fs::path(*value)});
  }
  return settings;
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > kMaxNameLength) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return IsControl(c) || std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos;
  });
}

void RequirePlainName(std::string_view what, std::string_view name) {
  if (IsPlainName(name)) return;
  // The shown name is cut to kMaxNameLength bytes with control characters shown as '?', so a long
  // or binary name cannot swell or garble the message.
  std::string shown(name.substr(0, kMaxNameLength));
  std::replace_if(shown.begin(), shown.end(), IsControl, '?');
  throw rpc::CallError(std::string(what) + " inválido: " + shown);
}

std::string JoinErp(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string joined(folder);
  // The separator follows the folder's style: "C:\ERP" + "p1.jpg" gives "C:\ERP\p1.jpg"; "/erp/" +
  // "p1.jpg" gives "/erp/p1.jpg".
  if (joined.back() != '\\' && joined.back() != '/') joined.push_back(IsWindowsForm(folder) ? '\\' : '/');
  joined += name;
  return joined;
}

std::string_view LastComponent(std::string_view erpPath) {
  const std::size_t separator = erpPath.find_last_of("\\/");
  return separator == std::string_view::npos ? erpPath : erpPath.substr(separator + 1);
}

std::optional<LocalPath> Inside(const fs::path& root, std::string_view relative) {
  const fs::path resolvedRoot = Resolved(root);
  if (resolvedRoot.empty()) return std::nullopt;
  fs::path path = resolvedRoot;
  std::size_t start = 0;
  // The <= bound also visits the piece after a trailing separator. An empty relative is one empty
  // part and yields the root itself.
  while (start <= relative.size()) {
    std::size_t end = relative.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view part = relative.substr(start, end - start);
    // ".." is refused, not resolved. Empty and "." parts are dropped, so "a//./b" appends only a
    // and b.
    if (part == "..") return std::nullopt;
    if (std::any_of(part.begin(), part.end(), IsControl)) return std::nullopt;
    if (!part.empty() && part != ".") path /= fs::path(std::string(part));
    start = end + 1;
  }
  fs::path resolved = Resolved(path);
  // The check runs on the resolved path, so a symlink on the way that leads out of the root is
  // refused.
  if (resolved.empty() || !IsWithin(resolvedRoot, resolved)) return std::nullopt;
  return LocalPath{resolvedRoot, std::move(resolved)};
}

void RequireInside(const LocalPath& path) {
  const fs::path root = Resolved(path.root);
  const fs::path resolved = Resolved(path.path);
  if (root.empty() || resolved.empty() || !IsWithin(root, resolved)) {
    throw std::runtime_error("Caminho fora da pasta permitida: " + path.path.string());
  }
}

PathMap::PathMap(std::vector<FolderMapping> folders) : folders_(std::move(folders)) {
  for (const FolderMapping& folder : folders_) {
    prefixes_.push_back({Normalise(folder.erpPrefix), IsWindowsForm(folder.erpPrefix), folder.local});
  }
  // Longest first, so "C:/ERP/Imagens" is tried before "C:/ERP". stable_sort keeps configuration
  // order among prefixes of equal length.
  std::stable_sort(prefixes_.begin(), prefixes_.end(),
                   [](const Prefix& a, const Prefix& b) { return a.normalised.size() > b.normalised.size(); });
}

std::optional<LocalPath> PathMap::ToLocal(std::string_view erpPath) const {
  if (erpPath.empty() || erpPath.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string normalised = Normalise(erpPath);
  for (const Prefix& prefix : prefixes_) {
    if (!StartsWith(normalised, prefix.normalised, prefix.windows)) continue;
    // The first matching prefix decides; there is no retry on a shorter prefix when Inside
    // refuses. The remainder begins with '/', an empty part that Inside skips.
    return Inside(prefix.local, std::string_view(normalised).substr(prefix.normalised.size()));
  }
  return std::nullopt;
}

LocalPath PathMap::ForDeviceName(std::string_view erpFolder, std::string_view name) const {
  // The name is checked before joining, so it adds exactly one component under erpFolder.
  RequirePlainName("Nome de arquivo", name);
  std::optional<LocalPath> path = ToLocal(JoinErp(erpFolder, name));
  if (!path) throw std::runtime_error("Pasta fora das pastas do ERP: " + std::string(erpFolder));
  return std::move(*path);
}

}  // namespace files
