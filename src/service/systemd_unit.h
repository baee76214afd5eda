#pragma once
// The systemd unit of the service: install writes <unit folder>/SyncService_Calvet.service and the
// multi-user.target.wants link that starts it on boot; uninstall removes both.
#include <filesystem>
#include <string>

namespace service {

inline constexpr std::string_view kDisplayName = "SYNC Mobile Calvet";
inline constexpr std::string_view kDescription = "SYNC - VIMO Mobile - Calvet";

struct UnitPlan {
  std::filesystem::path executable;
  std::filesystem::path home;
  std::filesystem::path systemFolder;  // written to the unit only when it is not the default
  std::string user;                    // the account the service runs as (User=)
};

// The account the service runs as when the configuration names none: the owner of the home folder,
// which must be able to write LOG/, the images and the configuration file there.
std::string DefaultServiceUser(const std::filesystem::path& home);

std::string UnitText(const UnitPlan& plan);

// Write and remove the unit; throw std::runtime_error with the path and the system's reason.
std::filesystem::path InstallUnit(const std::filesystem::path& unitFolder, const UnitPlan& plan);
std::filesystem::path UninstallUnit(const std::filesystem::path& unitFolder);

}  // namespace service
