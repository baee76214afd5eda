#include <gtest/gtest.h>

#include "service/systemd_unit.h"
#include "tests/support/erp_database.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

TEST(SystemdUnitTest, InstallWritesTheUnitAndTheBootLinkAndUninstallRemovesThem) {
  TempDir units;
  const service::UnitPlan plan{"/opt/sync dir/sync_service", "/srv/sync 100%", "/etc/outra/"};
  const auto unit = service::InstallUnit(units.path(), plan);
  EXPECT_EQ(unit, units / "SyncService_Calvet.service");
  const std::string text = ReadFile(unit);
  EXPECT_NE(text.find("# SYNC Mobile Calvet\n"), std::string::npos);
  EXPECT_NE(text.find("\nDescription=SYNC - VIMO Mobile - Calvet\n"), std::string::npos);
  EXPECT_NE(text.find("\nExecStart=\"/opt/sync dir/sync_service\" --home \"/srv/sync 100%%\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nEnvironment=\"SYNC_SYSTEM_FOLDER=/etc/outra/\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nRestart=on-failure\n"), std::string::npos);
  EXPECT_NE(text.find("\nAmbientCapabilities=CAP_NET_BIND_SERVICE\n"), std::string::npos);
  EXPECT_NE(text.find("\nWantedBy=multi-user.target\n"), std::string::npos);
  const auto link = units / "multi-user.target.wants" / "SyncService_Calvet.service";
  ASSERT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::canonical(link), std::filesystem::canonical(unit));

  // Installing again replaces the unit.
  EXPECT_NO_THROW(service::InstallUnit(units.path(), plan));

  service::UninstallUnit(units.path());
  EXPECT_FALSE(std::filesystem::exists(unit));
  EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST(SystemdUnitTest, AFolderThatCannotTakeTheUnitIsAClearError) {
  TempDir units;
  try {
    service::InstallUnit(units / "nao-existe", {"/x/sync_service", "/srv", {}});
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("nao-existe"), std::string::npos);
  }
}

TEST(SystemdUnitTest, TheDefaultSystemFolderIsNotRepeatedInTheUnit) {
  const std::string text = service::UnitText({"/x/sync_service", "/srv", "/etc/SyncService_Calvet/"});
  EXPECT_EQ(text.find("Environment="), std::string::npos);
}

}  // namespace
