/*
 * Tests StatementCache, which prepares a parameterless SELECT or WITH query on the connection the
 * second time its text runs, then reuses that prepared statement on later runs. The fixture counts
 * the kept statements through pg_prepared_statements. The tests cover which texts can be kept,
 * that kept statements still read current rows, that only kKept are kept, that a failing statement
 * is freed, that transactions bypass the cache and that kept statements are lost on reconnect.
 */
#include "db/statement_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "db/error.h"
#include "db/query.h"
#include "db/transaction.h"
#include "tests/support/erp_database.h"

namespace {

using testsupport::ErpDatabase;

// Keepable wants SELECT, WITH or a parenthesis as a whole first word, ignoring case and leading
// blanks, and no parameters. SELECTED, SELECT_1, writes, cursor commands and empty text are
// refused.
TEST(StatementCacheKeepable, OnlyQueriesWithoutParameters) {
  const struct {
    const char* text;
    bool hasParameters;
    bool keepable;
  } cases[] = {
      {"SELECT 1", false, true},
      {"  select cd FROM amostra", false, true},
      {"(SELECT 1) UNION (SELECT 2)", false, true},
      {"WITH x AS (SELECT 1) SELECT * FROM x", false, true},
      {"SELECT cd FROM amostra WHERE cd = ?", true, false},
      {"SELECTED", false, false},
      {"SELECT_1", false, false},
      {"INSERT INTO amostra (cd) VALUES (9)", false, false},
      {"DECLARE c NO SCROLL CURSOR FOR SELECT 1", false, false},
      {"FETCH FORWARD 64 FROM c", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(db::StatementCache::Keepable(c.text, c.hasParameters), c.keepable) << c.text;
  }
}

class StatementCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    erp_ = std::make_unique<ErpDatabase>();
    erp_->Exec(
        "CREATE TABLE amostra (cd numeric(10), ds varchar2(100), obs text);"
        "INSERT INTO amostra VALUES (1, 'um', NULL), (2, 'dois', repeat('x', 3000));");
    conn_ = erp_->Connect();
  }

  // The connection's own prepared statements that read the sample table.
  int PreparedOnSample() {
    db::Query q(*conn_);
    // The ILIKE pattern itself contains "FROM amostra", so without the NOT LIKE this counting
    // query, once kept, would count itself.
    q.Open(
        "SELECT count(*) AS n FROM pg_prepared_statements WHERE statement ILIKE '%FROM amostra%' AND statement NOT "
        "LIKE "
        "'%pg_prepared%'",
        {}, db::Sql::kNative);
    return std::stoi(q.row(0).Text("N"));
  }

  std::string Rows(const std::string& sql) {
    db::Query q(*conn_);
    q.Open(sql);
    std::string out;
    for (const db::Row& row : q)
      out += row.Text("CD") + ":" + row.Text("DS") + ":" + row.Text("OBS").substr(0, 3) + ";";
    return out;
  }

  std::unique_ptr<ErpDatabase> erp_;
  std::unique_ptr<db::Connection> conn_;
};

TEST_F(StatementCacheTest, AQueryRunAgainIsPreparedOnceAndReadsTheCurrentRows) {
  // Bounded columns (fetched in blocks) and a long text (read cell by cell where it does not fit).
  const std::string sql = "SELECT cd, ds, obs FROM amostra ORDER BY cd";
  EXPECT_EQ(Rows(sql), "1:um:;2:dois:xxx;");
  EXPECT_EQ(PreparedOnSample(), 0) << "a text seen once is not prepared";
  EXPECT_EQ(Rows(sql), "1:um:;2:dois:xxx;");
  // The second run of the same text prepares it, and the third run reuses it: the count stays 1
  // while the new row is read.
  EXPECT_EQ(PreparedOnSample(), 1);
  erp_->Exec("INSERT INTO amostra VALUES (3, 'três', 'y')");
  EXPECT_EQ(Rows(sql), "1:um:;2:dois:xxx;3:três:y;");
  EXPECT_EQ(PreparedOnSample(), 1);
  // Resting, the kept statement is no open statement of a call.
  EXPECT_EQ(conn_->openStatements(), 0u);
}

TEST_F(StatementCacheTest, StatementsWithParametersAndWritesAreNeverPrepared) {
  for (int i = 0; i < 3; ++i) {
    db::Query q(*conn_);
    q.Open("SELECT cd, ds, obs FROM amostra WHERE cd = :CD", {{"CD", db::Value::Text("2")}});
    EXPECT_EQ(q.Field("DS").text(), "dois");
    q.Execute("UPDATE amostra SET ds = 'dois' WHERE cd = 2");
  }
  EXPECT_EQ(PreparedOnSample(), 0);
}

TEST_F(StatementCacheTest, KeepsABoundedNumberOfStatements) {
  // Every text runs once per round, so in the second round each one qualifies, yet the count stops
  // at kKept.
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < db::StatementCache::kKept + 8; ++i)
      Rows("SELECT cd, ds, obs FROM amostra WHERE cd > " + std::to_string(i) + " ORDER BY cd");
  EXPECT_EQ(PreparedOnSample(), static_cast<int>(db::StatementCache::kKept));
}

TEST_F(StatementCacheTest, AFailedRunFreesItsStatementAndTheNextRunWorks) {
  const std::string sql = "SELECT cd, ds, obs FROM amostra ORDER BY cd";
  Rows(sql);
  Rows(sql);
  ASSERT_EQ(PreparedOnSample(), 1);
  erp_->Exec("DROP TABLE amostra");
  // The kept plan fails once its table is gone. The cache then drops it, leaves no statement open,
  // and the recreated table is read fresh.
  EXPECT_THROW(Rows(sql), db::Error);
  EXPECT_EQ(PreparedOnSample(), 0);
  EXPECT_EQ(conn_->openStatements(), 0u);
  erp_->Exec(
      "CREATE TABLE amostra (cd numeric(10), ds varchar2(100), obs text); INSERT INTO amostra VALUES (7, 'sete', 'z')");
  EXPECT_EQ(Rows(sql), "7:sete:z;");
}

TEST_F(StatementCacheTest, ATableThatChangesShapeIsReadInItsNewShape) {
  const std::string sql = "SELECT * FROM amostra ORDER BY cd";
  Rows(sql);
  Rows(sql);
  // The added column with default 4 must appear through the same text that was kept before the
  // ALTER.
  erp_->Exec("ALTER TABLE amostra ADD COLUMN extra numeric(5) DEFAULT 4");
  db::Query q(*conn_);
  q.Open(sql);
  ASSERT_EQ(q.columnCount(), 4u);
  EXPECT_EQ(q.row(0).Text("EXTRA"), "4");
}

TEST_F(StatementCacheTest, ATransactionNeitherPreparesNorUsesKeptStatements) {
  const std::string sql = "SELECT * FROM amostra ORDER BY cd";
  Rows(sql);
  Rows(sql);
  ASSERT_EQ(PreparedOnSample(), 1);
  erp_->Exec("ALTER TABLE amostra ADD COLUMN extra numeric(5) DEFAULT 4");
  conn_->Begin();
  // The kept plan no longer fits; taken here, its error would have ended the transaction.
  db::Query q(*conn_);
  q.Open(sql);
  EXPECT_EQ(q.columnCount(), 4u);
  // The two-column text runs twice inside the transaction, yet after the commit only the earlier
  // statement is counted, so nothing was prepared there.
  Rows("SELECT cd, ds, obs FROM amostra ORDER BY cd");
  EXPECT_EQ(Rows("SELECT cd, ds, obs FROM amostra ORDER BY cd"), "1:um:;2:dois:xxx;");
  conn_->Commit();
  EXPECT_EQ(PreparedOnSample(), 1);
}

TEST_F(StatementCacheTest, KeptStatementsGoWithTheConnection) {
  const std::string sql = "SELECT cd, ds, obs FROM amostra ORDER BY cd";
  Rows(sql);
  Rows(sql);
  // A new connection starts with nothing prepared, so the text again needs two runs before the
  // count reaches 1.
  conn_->Disconnect();
  conn_ = erp_->Connect();
  EXPECT_EQ(PreparedOnSample(), 0);
  Rows(sql);
  EXPECT_EQ(Rows(sql), "1:um:;2:dois:xxx;");
  EXPECT_EQ(PreparedOnSample(), 1);
}

}  // namespace
