/*
 * Tests that InstallUnit, UninstallUnit, UnitText and DefaultServiceUser turn a UnitPlan into a
 * systemd service file. The tests check its lines, its quoting of paths holding spaces, quotes and
 * percent signs, its sandbox settings, the boot link under multi-user.target.wants, and the error
 * for a folder that cannot take the unit. Each test writes into its own TempDir, passed as the
 * units folder. The last test hands a real unit to systemd-analyze verify so systemd's own parser
 * judges it, and it first asserts that the tool is installed.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "service/systemd_unit.h"
#include "tests/support/erp_database.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

TEST(SystemdUnitTest, InstallWritesTheUnitAndTheBootLinkAndUninstallRemovesThem) {
  TempDir units;
  // The positional fields are the executable, home folder, system folder, user and ERP folders,
  // going by the expectations below. The spaces, quotes and percent sign test escaping: % is
  // written as %% in ExecStart, WorkingDirectory and ReadWritePaths, and an inner quote as \"
  // within a quoted path.
  const service::UnitPlan plan{
      "/opt/sync dir/sync_service", "/srv/sync 100%", "/etc/outra/", "sync", {"/srv/erp \"fotos\"", "/mnt/erp"}};
  const auto unit = service::InstallUnit(units.path(), plan);
  EXPECT_EQ(unit, units / "SyncService_Calvet.service");
  const std::string text = ReadFile(unit);
  EXPECT_NE(text.find("# SYNC Mobile Calvet\n"), std::string::npos);
  EXPECT_NE(text.find("\nDescription=SYNC - VIMO Mobile - Calvet\n"), std::string::npos);
  EXPECT_NE(text.find("\nExecStart=\"/opt/sync dir/sync_service\" --home \"/srv/sync 100%%\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nWorkingDirectory=/srv/sync 100%%\n"), std::string::npos);
  EXPECT_NE(text.find("\nUser=sync\n"), std::string::npos);
  EXPECT_NE(text.find("\nEnvironment=\"SYNC_SYSTEM_FOLDER=/etc/outra/\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nRestart=on-failure\n"), std::string::npos);
  EXPECT_NE(text.find("\nAmbientCapabilities=CAP_NET_BIND_SERVICE\n"), std::string::npos);
  // The sandbox: the system read-only but for the home folder and the ERP's folders, which may be
  // missing (a share not mounted yet) without keeping the service from starting.
  for (const char* line : {"\nNoNewPrivileges=yes\n", "\nProtectSystem=strict\n", "\nPrivateTmp=yes\n",
                           "\nReadWritePaths=\"/srv/sync 100%%\"\n",
                           "\nReadWritePaths=\"-/srv/erp \\\"fotos\\\"\"\n", "\nReadWritePaths=\"-/mnt/erp\"\n",
                           "\nCapabilityBoundingSet=CAP_NET_BIND_SERVICE\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_NE(text.find("\nWantedBy=multi-user.target\n"), std::string::npos);
  // InstallUnit also links the unit into multi-user.target.wants, matching its WantedBy line.
  // canonical resolves the link so it can be compared with the written file.
  const auto link = units / "multi-user.target.wants" / "SyncService_Calvet.service";
  ASSERT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::canonical(link), std::filesystem::canonical(unit));

  // Installing again replaces the unit.
  EXPECT_NO_THROW(service::InstallUnit(units.path(), plan));

  // UninstallUnit takes only the units folder and must remove both the file and the link.
  service::UninstallUnit(units.path());
  EXPECT_FALSE(std::filesystem::exists(unit));
  EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST(SystemdUnitTest, AFolderThatCannotTakeTheUnitIsAClearError) {
  TempDir units;
  try {
    // The plan leaves the system folder and user unset. The error text must name the missing
    // folder.
    service::InstallUnit(units / "nao-existe", {"/x/sync_service", "/srv", {}});
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("nao-existe"), std::string::npos);
  }
}

TEST(SystemdUnitTest, TheDefaultSystemFolderIsNotRepeatedInTheUnit) {
  // A system folder equal to /etc/SyncService_Calvet/ yields no Environment line, unlike the
  // non-default one in the first test.
  const std::string text = service::UnitText({"/x/sync_service", "/srv", "/etc/SyncService_Calvet/"});
  EXPECT_EQ(text.find("Environment="), std::string::npos);
}

// Falls back to the numeric uid when the account has no passwd entry.
std::string CurrentUser() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr ? entry->pw_name : std::to_string(::getuid());
}

// systemd's own check of a unit file, as systemctl would load it: its messages and exit status.
std::pair<int, std::string> VerifyUnit(const std::filesystem::path& unit) {
  // The path is single-quoted for the shell because the folders hold spaces. 2>&1 folds systemd's
  // warnings into the captured text.
  const std::string command = "systemd-analyze verify '" + unit.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) output += buffer;
  // release hands the stream to pclose directly so its wait status can be read. A run ended by a
  // signal reports -1.
  const int status = ::pclose(pipe.release());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(SystemdUnitTest, SystemdAcceptsTheWrittenUnit) {
  ASSERT_EQ(std::system("command -v systemd-analyze >/dev/null"), 0) << "systemd-analyze missing: run scripts/setup.sh";
  TempDir units;
  TempDir base;
  const std::filesystem::path home = base / "lar com espaço";
  std::filesystem::create_directory(home);
  // An executable that surely exists, read from /proc/self/exe.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
  const std::string user = service::DefaultServiceUser(home);
  EXPECT_EQ(user, CurrentUser());  // the test's folder belongs to the test's user
  const std::filesystem::path photos = base / "fotos do ERP";
  std::filesystem::create_directory(photos);
  // One ERP folder exists and the other, ausente, does not. The - prefix on ERP paths lets the
  // unit pass with the missing one.
  const auto unit = service::InstallUnit(units.path(), {executable, home, {}, user, {photos, base / "ausente"}});
  const auto [status, messages] = VerifyUnit(unit);
  EXPECT_EQ(status, 0) << messages;
  // verify can exit 0 and still print warnings, so no output line may name the unit file.
  EXPECT_EQ(messages.find("SyncService_Calvet.service:"), std::string::npos) << messages;
  const std::string text = ReadFile(unit);
  EXPECT_NE(text.find("\nWorkingDirectory=" + home.string()), std::string::npos) << text;
  EXPECT_NE(text.find("\nUser=" + user + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nExecStart=\"" + executable.string() + "\" --home "), std::string::npos) << text;
}

}  // namespace
