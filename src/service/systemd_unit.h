#pragma once
// The systemd unit of the service: install writes <unit folder>/SyncService_Calvet.service and the
// multi-user.target.wants link that starts it on boot; uninstall removes both.
#include <filesystem>
#include <string>
#include <vector>

namespace service {

inline constexpr std::string_view kDisplayName = "SYNC Mobile Calvet";
inline constexpr std::string_view kDescription = "SYNC - VIMO Mobile - Calvet";

struct UnitPlan {
  std::filesystem::path executable;
  std::filesystem::path home;
  std::filesystem::path systemFolder;  // written to the unit only when it is not the default
  std::string user;                    // the account the service runs as (User=)
  // Folders beside the home folder the service writes to (the ERP's mapped folders): the unit
  // leaves the rest of the file system read-only.
  std::vector<std::filesystem::path> writableFolders;
};

// The unit of the Debian package: the binary and the home folder where the package puts them, run as
// the package's system account.
inline constexpr std::string_view kPackagedExecutable = "/usr/lib/sync-service/sync_service";
inline constexpr std::string_view kPackagedHome = "/var/lib/sync-service";
inline constexpr std::string_view kPackagedUser = "sync-service";

// The account the service runs as when the configuration names none: the owner of the home folder,
// which must be able to write LOG/, the images and the configuration file there.
std::string DefaultServiceUser(const std::filesystem::path& home);

// The unit: start and restart, the account, the port-211 capability and the sandbox (no new
// privileges, a read-only system and /home, a private /tmp and /dev, the home folder and the
// writable folders left writable). --install and the package write the same text.
std::string UnitText(const UnitPlan& plan);

// Write and remove the unit; throw std::runtime_error with the path and the system's reason.
std::filesystem::path InstallUnit(const std::filesystem::path& unitFolder, const UnitPlan& plan);
std::filesystem::path UninstallUnit(const std::filesystem::path& unitFolder);

}  // namespace service
