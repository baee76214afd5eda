// tests/support itself: the per-test database and the temporary folder.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "db/query.h"
#include "tests/support/erp_database.h"

namespace {

// Catches the runtime_error so that EXPECT_NONFATAL_FAILURE sees only the nonfatal failure that
// construction must record; an escaping exception would leave the check instead.
void CreateWithoutEnvironment() {
  try {
    testsupport::ErpDatabase erp;
  } catch (const std::runtime_error&) {
  }
}

TEST(TestSupport, MissingEnvironmentFailsTheTestWithAClearMessage) {
  // The host is saved and restored by hand. An unset or empty value is saved as "" and then stays
  // unset afterwards.
  const char* host = std::getenv("SYNC_ERP_HOST");
  const std::string saved = host ? host : "";
  ::unsetenv("SYNC_ERP_HOST");
  EXPECT_NONFATAL_FAILURE(CreateWithoutEnvironment(), "SYNC_ERP_HOST is not set");
  if (!saved.empty()) ::setenv("SYNC_ERP_HOST", saved.c_str(), 1);
}

TEST(TestSupport, EachDatabaseIsFreshAndDroppedAfterwards) {
  std::string firstName;
  {
    testsupport::ErpDatabase a;
    testsupport::ErpDatabase b;
    EXPECT_NE(a.name(), b.name());
    // A row inserted in a must not show in b; a count of "0" there proves the two databases are
    // separate.
    a.Exec("INSERT INTO modulo_mobile VALUES (1, 'só em a')");
    auto connB = b.Connect();
    db::Query q(*connB);
    q.Open("SELECT COUNT(*) QTD FROM MODULO_MOBILE");
    EXPECT_EQ(q.row(0).Text("QTD"), "0");
    EXPECT_NE(a.connectionString().find("Database=" + a.name() + ";"), std::string::npos);
    firstName = a.name();
  }
  // a was destroyed at the end of the block, so pg_database seen from a new database must hold no
  // entry named firstName.
  testsupport::ErpDatabase c;
  auto connC = c.Connect();
  db::Query q(*connC);
  q.Open("SELECT COUNT(*) QTD FROM pg_database WHERE datname = '" + firstName + "'", {}, db::Sql::kNative);
  EXPECT_EQ(q.row(0).Text("QTD"), "0");
}

TEST(TestSupport, DemoDataLoads) {
  testsupport::ErpDatabase erp;
  erp.LoadDemoData();
  auto c = erp.Connect();
  db::Query q(*c);
  q.Open("SELECT COUNT(*) QTD FROM OPERADOR WHERE AO_MOBILE = 'S' AND AO_ATIVO = 'S'");
  EXPECT_EQ(q.row(0).Text("QTD"), "3");
}

TEST(TestSupport, TempDirIsRemovedWithItsContents) {
  std::filesystem::path kept;
  {
    testsupport::TempDir dir;
    kept = dir.path();
    ASSERT_TRUE(std::filesystem::is_directory(kept));
    testsupport::WriteFile(dir / "sub/a.txt", "conteúdo");
    EXPECT_EQ(testsupport::ReadFile(dir / "sub/a.txt"), "conteúdo");
  }
  // The folder and the file in its subdirectory are gone once the TempDir leaves scope, and
  // reading from it throws.
  EXPECT_FALSE(std::filesystem::exists(kept));
  EXPECT_THROW(testsupport::ReadFile(kept / "nope"), std::runtime_error);
}

}  // namespace
