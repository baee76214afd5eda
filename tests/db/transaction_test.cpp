// The unit of work: a transaction rolls back unless committed, whatever leaves its scope.
#include "db/transaction.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "db/error.h"
#include "db/query.h"
#include "tests/support/erp_database.h"

namespace {

// Reads the row count as text through its own Query on the same connection, for example "1" after
// the first committed insert.
std::string Count(db::Connection& connection) {
  db::Query query(connection);
  query.Open("SELECT COUNT(*) QTD FROM unit_of_work", {}, db::Sql::kNative);
  return query.row(0).Text("QTD");
}

class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    erp_.Exec("CREATE TABLE unit_of_work (id integer)");
    connection_ = erp_.Connect();
  }
  // erp_ is declared before connection_, so the connection is destroyed before the database it
  // points at.
  testsupport::ErpDatabase erp_;
  std::unique_ptr<db::Connection> connection_;
};

TEST_F(TransactionTest, CommitKeepsTheWorkAndLeavingTheScopeOtherwiseUndoesIt) {
  {
    db::Transaction transaction(*connection_);
    connection_->ExecuteNative("INSERT INTO unit_of_work VALUES (1)");
    transaction.Commit();
  }
  EXPECT_EQ(Count(*connection_), "1");
  EXPECT_FALSE(connection_->inTransaction());

  // The exception leaves the scope without Commit, so the insert of 2 is undone and the count
  // stays "1".
  try {
    db::Transaction transaction(*connection_);
    connection_->ExecuteNative("INSERT INTO unit_of_work VALUES (2)");
    throw std::runtime_error("refused");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Count(*connection_), "1");
  EXPECT_FALSE(connection_->inTransaction());

  {
    db::Transaction transaction(*connection_);
    connection_->ExecuteNative("INSERT INTO unit_of_work VALUES (3)");
    // An explicit Rollback closes the transaction early, and leaving the scope afterwards leaves
    // the count unchanged.
    transaction.Rollback();
    EXPECT_FALSE(transaction.Open());
  }
  EXPECT_EQ(Count(*connection_), "1");
}

TEST_F(TransactionTest, RefusesToNestAndToCommitTwice) {
  db::Transaction transaction(*connection_);
  // A second Transaction on a connection that already has one open throws db::Error, and so does
  // committing twice.
  EXPECT_THROW(db::Transaction inner(*connection_), db::Error);
  transaction.Commit();
  EXPECT_THROW(transaction.Commit(), db::Error);
}

}  // namespace
