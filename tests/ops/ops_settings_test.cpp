// The operations pages' keys of section [RPC]: values taken, malformed values refused by key.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "ops/ops_settings.h"
#include "tests/support/erp_database.h"

namespace {

// Writes the given lines under an [RPC] header into sync.ini of a temporary folder and applies
// that section to a default-built OpsSettings, so every key left out keeps its default. The folder
// lives until the function returns, after IniFile has read the file.
ops::OpsSettings Read(const std::string& lines) {
  testsupport::TempDir folder;
  const auto file = folder / "sync.ini";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // IniFile opens it.
  std::ofstream(file) << "[RPC]\n" << lines;
  ops::OpsSettings settings;
  ops::ApplyOpsSection(config::IniFile(file), settings);
  return settings;
}

TEST(OpsSettings, ReadsTheKeysOfSectionRpc) {
  // With no keys the section yields the defaults: enabled and the three standard paths.
  const ops::OpsSettings defaults = Read("");
  EXPECT_TRUE(defaults.enabled);
  EXPECT_EQ(defaults.healthPath, "/health");
  EXPECT_EQ(defaults.metricsPath, "/metrics");
  EXPECT_EQ(defaults.statusPath, "/status");
  const ops::OpsSettings set = Read(
      "OPS_ATIVO=n\nCAMINHO_SAUDE=/saude\nCAMINHO_METRICAS=/ops/metricas\nCAMINHO_STATUS=/situacao\n"
      "TEMPO_SONDA_BANCO=7\n");
  EXPECT_FALSE(set.enabled);
  EXPECT_EQ(set.healthPath, "/saude");
  EXPECT_EQ(set.metricsPath, "/ops/metricas");
  EXPECT_EQ(set.statusPath, "/situacao");
  EXPECT_EQ(set.probeTimeoutSeconds, 7);
}

// The last case is well-formed but equals the health path's default, and the test expects it
// refused under the status key.
TEST(OpsSettings, RefusesMalformedValuesNamingTheKey) {
  const struct {
    const char* line;
    const char* key;
  } cases[] = {
      {"OPS_ATIVO=talvez\n", "OPS_ATIVO"},
      {"CAMINHO_SAUDE=saude\n", "CAMINHO_SAUDE"},
      {"CAMINHO_METRICAS=/m?x=1\n", "CAMINHO_METRICAS"},
      {"CAMINHO_STATUS=/\n", "CAMINHO_STATUS"},
      {"TEMPO_SONDA_BANCO=0\n", "TEMPO_SONDA_BANCO"},
      {"TEMPO_SONDA_BANCO=3s\n", "TEMPO_SONDA_BANCO"},
      {"CAMINHO_STATUS=/health\n", "CAMINHO_STATUS"},
  };
  // Each line must throw std::invalid_argument whose message contains its key. A line that is
  // accepted adds a failure, and any other exception type escapes and fails the test.
  for (const auto& c : cases) {
    try {
      Read(c.line);
      ADD_FAILURE() << c.line << " was taken";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.key), std::string::npos) << error.what();
    }
  }
}

}  // namespace
