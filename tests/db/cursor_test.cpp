// db::Cursor on the stand-in: rows read block by block inside a transaction (server-side cursor),
// and through the ODBC statement itself outside one; errors of the statement surface at Open.
#include <gtest/gtest.h>

#include "db/cursor.h"
#include "db/error.h"
#include "db/transaction.h"
#include "tests/support/erp_database.h"

namespace {

// Drains the cursor, rendering the first two columns of each row as "a|b" with the device
// formatting, e.g. "1|linha 1".
std::vector<std::string> ReadAll(db::Cursor& cursor) {
  std::vector<std::string> texts;
  std::vector<db::Value> row;
  while (cursor.Next(row)) texts.push_back(db::RenderForDevice(row.at(0)) + "|" + db::RenderForDevice(row.at(1)));
  return texts;
}

TEST(Cursor, ReadsEveryRowInOrderWithOrWithoutATransaction) {
  testsupport::ErpDatabase erp;
  const std::size_t rows = db::Cursor::kBlockRows * 2 + 1;  // a block boundary and a last short block
  erp.Exec("CREATE TABLE numeros AS SELECT n::numeric AS n, 'linha ' || n AS texto FROM generate_series(1, " +
           std::to_string(rows) + ") n");
  auto conn = erp.Connect();
  // The same read runs once inside a transaction and once outside, because the cursor fetches rows
  // differently in each case.
  for (const bool inTransaction : {true, false}) {
    std::optional<db::Transaction> transaction;
    if (inTransaction) transaction.emplace(*conn);
    db::Cursor cursor(*conn);
    cursor.Open("SELECT N, TEXTO FROM NUMEROS ORDER BY N");
    ASSERT_EQ(cursor.columns().size(), 2u);
    EXPECT_EQ(cursor.columns()[0].name, "N");
    EXPECT_EQ(cursor.columns()[0].kind, db::Value::Kind::kNumber);
    const std::vector<std::string> texts = ReadAll(cursor);
    ASSERT_EQ(texts.size(), rows) << inTransaction;
    EXPECT_EQ(texts.front(), "1|linha 1");
    EXPECT_EQ(texts.back(), std::to_string(rows) + "|linha " + std::to_string(rows));
    std::vector<db::Value> after;
    // Next keeps returning false once the rows are spent.
    EXPECT_FALSE(cursor.Next(after));
  }
}

TEST(Cursor, EmptyResultKeepsItsColumns) {
  testsupport::ErpDatabase erp;
  auto conn = erp.Connect();
  db::Transaction transaction(*conn);
  db::Cursor cursor(*conn);
  // WHERE 1 = 0 yields no row, yet the column list must still be known after Open.
  cursor.Open("SELECT CD_OPERADOR, NO_OPERADOR FROM OPERADOR WHERE 1 = 0");
  EXPECT_EQ(cursor.columns().size(), 2u);
  std::vector<db::Value> row;
  EXPECT_FALSE(cursor.Next(row));
}

TEST(Cursor, ErrorsOfTheStatementAndOfTheFirstRowsSurfaceAtOpen) {
  testsupport::ErpDatabase erp;
  erp.Exec("CREATE TABLE divisores AS SELECT n::numeric AS n FROM generate_series(0, 3) n");
  auto conn = erp.Connect();
  // The first statement fails on its unknown column. The second fails only when the row with N = 0
  // is computed, and Open must already reach that row so the error is not left for Next.
  for (const char* sql : {"SELECT COLUNA_INEXISTENTE FROM OPERADOR", "SELECT 1 / N FROM DIVISORES"}) {
    db::Transaction transaction(*conn);
    db::Cursor cursor(*conn);
    EXPECT_THROW(cursor.Open(sql), db::Error) << sql;
  }
}

}  // namespace
