/*
 * Builds the text of the service's systemd unit and installs or removes it. UnitText assembles the
 * sections from a UnitPlan and passes each path through the escaper that fits where systemd reads
 * it. Quote handles ExecStart and Environment, BarePath handles WorkingDirectory, and WritablePath
 * handles ReadWritePaths. All three throw on text that would break the line-based file.
 * InstallUnit writes the text through a temporary file, renames it into place, adds the boot link
 * and asks a running systemd to reload. UninstallUnit removes the link and the file, then reloads.
 */
#include "service/systemd_unit.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "config/settings.h"

// Lets posix_spawnp hand this process's own environment to systemctl.
extern char** environ;

namespace service {
namespace {

const std::filesystem::path kDefaultUnitFolder = "/etc/systemd/system";

std::string UnitFileName() { return std::string(config::kServiceName) + ".service"; }

// One argument of ExecStart=, or one Environment= assignment, in systemd's quoting.
std::string Quote(const std::string& text) {
  // A unit file is line-based, so a newline inside a value would start a new directive.
  if (text.find_first_of("\r\n") != std::string::npos)
    throw std::runtime_error("caminho com quebra de linha não cabe na unidade systemd: " + text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    // '%' is doubled to stop specifier expansion and '$' is doubled to stop variable expansion.
    // For example, /opt/a%b$c becomes "/opt/a%%b$$c".
    if (c == '%') quoted.push_back('%');
    if (c == '$') quoted.push_back('$');
    quoted.push_back(c);
  }
  return quoted + "\"";
}

// A path as a bare value (WorkingDirectory= takes no quotes): specifiers escaped, and nothing that
// systemd would trim or split.
std::string BarePath(const std::filesystem::path& path) {
  const std::string text = path.string();
  // An unquoted value is trimmed by systemd, so empty text or text with surrounding whitespace
  // cannot be written faithfully and is rejected.
  if (text.find_first_of("\r\n") != std::string::npos || text.empty() ||
      std::isspace(static_cast<unsigned char>(text.front())) || std::isspace(static_cast<unsigned char>(text.back())))
    throw std::runtime_error("caminho não cabe na unidade systemd: \"" + text + "\"");
  std::string bare;
  for (char c : text) {
    if (c == '%') bare.push_back('%');
    bare.push_back(c);
  }
  return bare;
}

// One path of ReadWritePaths=, quoted; "-" first lets the unit start when the folder is missing.
std::string WritablePath(const std::filesystem::path& path, bool mayBeMissing) {
  const std::string text = path.string();
  if (text.find_first_of("\r\n") != std::string::npos || text.empty())
    throw std::runtime_error("caminho não cabe na unidade systemd: \"" + text + "\"");
  // The "-" sits inside the quotes, in front of the path.
  std::string quoted = mayBeMissing ? "\"-" : "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    if (c == '%') quoted.push_back('%');
    quoted.push_back(c);
  }
  return quoted + "\"";
}

// Options that confine the process to what the server does: its home folder and the ERP's folders.
std::string Sandbox(const UnitPlan& plan) {
  std::string text = "NoNewPrivileges=yes\nProtectSystem=strict\nProtectHome=read-only\n";
  // The home folder is never marked optional, so the unit does not start when it is missing.
  text += "ReadWritePaths=" + WritablePath(plan.home, false) + "\n";
  for (const std::filesystem::path& folder : plan.writableFolders)
    text += "ReadWritePaths=" + WritablePath(folder, true) + "\n";
  text +=
      "PrivateTmp=yes\nPrivateDevices=yes\nProtectKernelTunables=yes\nProtectKernelModules=yes\n"
      "ProtectKernelLogs=yes\nProtectControlGroups=yes\nProtectClock=yes\nProtectHostname=yes\n"
      "RestrictSUIDSGID=yes\nRestrictRealtime=yes\nRestrictNamespaces=yes\nLockPersonality=yes\n"
      "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX AF_NETLINK\nSystemCallArchitectures=native\n"
      "CapabilityBoundingSet=CAP_NET_BIND_SERVICE\nUMask=0077\n";
  return text;
}

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(error));
}

// Tells a running systemd about the change; only for the system's own unit folder.
void ReloadSystemd(const std::filesystem::path& unitFolder) {
  std::error_code ignored;
  // equivalent returns false on error, for example when a path is missing. The reload therefore
  // runs only for the system unit folder and only while systemd is running. A spawn failure or a
  // failed reload is ignored.
  if (!std::filesystem::equivalent(unitFolder, kDefaultUnitFolder, ignored) ||
      !std::filesystem::exists("/run/systemd/system", ignored))
    return;
  char program[] = "systemctl";
  char command[] = "daemon-reload";
  char* arguments[] = {program, command, nullptr};
  pid_t child = 0;
  if (::posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0) return;
  int status = 0;
  // Retrying on EINTR makes sure the child is reaped.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::string DefaultServiceUser(const std::filesystem::path& home) {
  struct stat status {};
  if (::stat(home.c_str(), &status) != 0) Fail("não foi possível ler o dono de", home, errno);
  // Falls back to the numeric uid when the owner has no account entry.
  if (const passwd* owner = ::getpwuid(status.st_uid); owner != nullptr) return owner->pw_name;
  return std::to_string(status.st_uid);
}

std::string UnitText(const UnitPlan& plan) {
  std::string text;
  text += "# " + std::string(kDisplayName) + "\n";
  text += "[Unit]\n";
  text += "Description=" + std::string(kDescription) + "\n";
  text += "After=network-online.target\nWants=network-online.target\n\n";
  text += "[Service]\nType=simple\n";
  text += "ExecStart=" + Quote(plan.executable.string()) + " --home " + Quote(plan.home.string()) + "\n";
  text += "WorkingDirectory=" + BarePath(plan.home) + "\n";
  // With an empty user, no User= line is written.
  if (!plan.user.empty()) text += "User=" + plan.user + "\n";
  // Compared against a default-constructed ProcessSettings, so the default folder adds no
  // Environment= line.
  if (!plan.systemFolder.empty() && plan.systemFolder != config::ProcessSettings{}.systemFolder)
    text += "Environment=" + Quote("SYNC_SYSTEM_FOLDER=" + plan.systemFolder.string()) + "\n";
  text += "Restart=on-failure\nRestartSec=10\n";
  text += "AmbientCapabilities=CAP_NET_BIND_SERVICE\n";
  text += Sandbox(plan) + "\n";
  text += "[Install]\nWantedBy=multi-user.target\n";
  return text;
}

std::filesystem::path InstallUnit(const std::filesystem::path& unitFolder, const UnitPlan& plan) {
  const std::filesystem::path unit = unitFolder / UnitFileName();
  const std::string text = UnitText(plan);
  std::filesystem::path temporary = unit;
  // The temporary file sits in the unit folder, so the rename stays on one file system.
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) Fail("não foi possível gravar", temporary, errno);
    out << text;
    out.close();
    if (!out) Fail("não foi possível gravar", temporary, errno);
  }
  std::error_code error;
  // The mode replaces whatever the umask left, making the unit world-readable.
  std::filesystem::permissions(temporary, std::filesystem::perms(0644), std::filesystem::perm_options::replace, error);
  std::filesystem::rename(temporary, unit, error);
  if (error) {
    // The reason is saved first because the remove call below reuses error.
    const int reason = error.value();
    std::filesystem::remove(temporary, error);
    Fail("não foi possível gravar", unit, reason);
  }
  const std::filesystem::path wants = unitFolder / "multi-user.target.wants";
  std::filesystem::create_directories(wants, error);
  if (error) Fail("não foi possível criar", wants, error.value());
  const std::filesystem::path link = wants / UnitFileName();
  // Removing an existing link first lets a reinstall succeed. The relative target "../" resolves
  // from the wants folder to the unit file.
  std::filesystem::remove(link, error);
  std::filesystem::create_symlink(std::filesystem::path("..") / UnitFileName(), link, error);
  if (error) Fail("não foi possível criar", link, error.value());
  ReloadSystemd(unitFolder);
  return unit;
}

std::filesystem::path UninstallUnit(const std::filesystem::path& unitFolder) {
  const std::filesystem::path unit = unitFolder / UnitFileName();
  std::error_code error;
  // remove reports no error for a missing file, so uninstalling an absent unit succeeds. The link
  // goes before the unit it points to.
  std::filesystem::remove(unitFolder / "multi-user.target.wants" / UnitFileName(), error);
  if (error) Fail("não foi possível remover", unitFolder / "multi-user.target.wants", error.value());
  std::filesystem::remove(unit, error);
  if (error) Fail("não foi possível remover", unit, error.value());
  ReloadSystemd(unitFolder);
  return unit;
}

}  // namespace service
