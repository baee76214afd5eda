#pragma once
// db::Cursor: one query read row by row, for answers too large to hold at once (a query's whole
// result would be the rows and, beside them, the text they become).
//
//   db::Transaction transaction(conn);          // on PostgreSQL the cursor lives in a transaction
//   db::Cursor cursor(conn);
//   cursor.Open("SELECT CD_PRODUTO, NO_PRODUTO FROM PRODUTO");   // errors of the statement surface here
//   std::vector<db::Value> row;
//   while (cursor.Next(row)) write(row);
//
// Open runs the statement and reads its first block of rows, so that an error the database reports
// for the statement itself (a wrong column, a function failing on the first rows) is thrown there,
// before the caller has written anything; later blocks may still fail in Next.
//
// Under the PostgreSQL dialect inside a transaction the statement is a server-side cursor
// (DECLARE ... NO SCROLL CURSOR, FETCH FORWARD in blocks): psqlODBC would otherwise read the whole
// result into the client before the first row. Elsewhere (Oracle, whose driver fetches as it goes)
// it is the ODBC statement itself, read with SQLFetch.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/query.h"
#include "db/value.h"

namespace db {

class Cursor {
 public:
  explicit Cursor(Connection& connection);
  ~Cursor();  // closes the cursor; never throws
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  // Runs the statement (translated as Query::Open does) and reads the first block. Throws db::Error.
  void Open(std::string_view sql, Sql mode = Sql::kOracle);
  const std::vector<Column>& columns() const { return columns_; }
  // The next row, one value per column; false after the last one. Throws db::Error.
  bool Next(std::vector<Value>& row);
  // Releases the cursor on the database. Harmless when closed.
  void Close() noexcept;

  // Rows read from the database per block.
  static constexpr std::size_t kBlockRows = 1000;

 private:
  void FetchBlock();

  struct Statement;
  Connection& connection_;
  std::vector<Column> columns_;
  // PostgreSQL: the named cursor and its current block.
  std::string name_;
  Query block_;
  std::size_t next_ = 0;
  bool exhausted_ = false;
  // Elsewhere: the open ODBC statement.
  std::unique_ptr<Statement> statement_;
};

}  // namespace db
