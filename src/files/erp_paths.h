#pragma once
// ERP folders on this machine: the ERP's paths (Windows or POSIX form) mapped to local paths through
// the folder mapping of the configuration file, name parts from devices accepted only as plain
// names, and the check that a local path stays inside its folder once symlinks are resolved.
//
// The ERP stores paths as its own machines see them (`C:\ERP\Imagens\p1.jpg`, `\\srv\fotos\`,
// `/erp/imagens/p1.jpg`). The database keeps getting that form; only the bytes go to the local path
// the mapping gives. A path under no mapped folder is not ours to read or write.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace config {
class IniFile;
}

namespace files {

// One mapped folder: every ERP path that starts with erpPrefix (whole components; case-insensitively
// when the prefix is in Windows form) lies under local.
struct FolderMapping {
  std::string erpPrefix;
  std::filesystem::path local;
};

// The section of the configuration file whose lines are "<ERP folder>=<local folder>".
inline constexpr const char* kFolderSection = "PASTAS_ERP";

struct FileSettings {
  std::vector<FolderMapping> folders;
};

// Reads the [PASTAS_ERP] section; lines with an empty side are skipped. No section: nothing mapped.
FileSettings FileSettingsFrom(const config::IniFile& file);

// A local path that was inside `root` (symlinks resolved) when it was made.
struct LocalPath {
  std::filesystem::path root;  // the mapped folder, resolved
  std::filesystem::path path;  // resolved as far as it exists
};

// The longest bytes a device name part may have.
inline constexpr std::size_t kMaxNameLength = 120;

// A name a device may give for one component of a path: not empty, not "." or "..", at most
// kMaxNameLength bytes, without separators, control characters (NUL included) or the characters
// Windows refuses in names (<>:"|?*), since the ERP's own machines read these paths too.
bool IsPlainName(std::string_view name);
// Throws rpc::CallError "<what> inválido: <name>" (control characters shown as '?') otherwise.
void RequirePlainName(std::string_view what, std::string_view name);

// folder + name with exactly one separator between them, in the folder's own style ('\' when the
// folder is in Windows form, '/' otherwise); an empty folder gives the name.
std::string JoinErp(std::string_view folder, std::string_view name);

// The last component of an ERP path (after the last '\' or '/').
std::string_view LastComponent(std::string_view erpPath);

// The path inside root given by relative components; nullopt when it climbs out ("..", an absolute
// part, a symlink that leads elsewhere) or holds a control character.
std::optional<LocalPath> Inside(const std::filesystem::path& root, std::string_view relative);

// Checks again, right before a write or delete, that the path is still inside its root (a folder
// on the way may have been replaced by a symlink since); throws std::runtime_error otherwise.
void RequireInside(const LocalPath& path);

class PathMap {
 public:
  PathMap() = default;
  explicit PathMap(std::vector<FolderMapping> folders);

  // The local path of an ERP path; nullopt when it lies under no mapped folder (relative paths and
  // bare names included) or climbs out of it.
  std::optional<LocalPath> ToLocal(std::string_view erpPath) const;

  // Where a device's name goes inside an ERP folder: the name must be plain (CallError otherwise)
  // and the folder mapped (std::runtime_error "Pasta fora das pastas do ERP: <folder>").
  LocalPath ForDeviceName(std::string_view erpFolder, std::string_view name) const;

  bool empty() const { return folders_.empty(); }

 private:
  struct Prefix {
    std::string normalised;  // '/' separators, no trailing separator
    bool windows = false;
    std::filesystem::path local;
  };
  std::vector<Prefix> prefixes_;  // longest first
  std::vector<FolderMapping> folders_;
};

}  // namespace files
