// db::Cursor: a query read row by row (server-side cursor on PostgreSQL, the ODBC statement elsewhere).
#include "db/cursor.h"

#include <atomic>
#include <string>

#include "db/odbc_util.h"
#include "db/statement_recorder.h"
#include "log/monthly_log.h"

namespace db {

struct Cursor::Statement {
  Statement(SQLHDBC dbc, odbc::StatementWatch* watch) : handle(dbc, watch) {}
  odbc::Statement handle;
};

namespace {
// Shared by every cursor in the process so each DECLARE gets its own name; atomic so concurrent
// Opens draw distinct numbers.
std::atomic<unsigned long> nextCursorNumber{0};
}

Cursor::Cursor(Connection& connection) : connection_(connection), block_(connection) {}

Cursor::~Cursor() { Close(); }

void Cursor::Open(std::string_view sql, Sql mode) {
  // Closing first lets one Cursor be reopened, releasing any earlier statement or named cursor.
  Close();
  recording::OnStatement(sql, {}, mode);
  const std::string text = connection_.PrepareText(sql, mode);
  // PostgreSQL accepts DECLARE without WITH HOLD only inside a transaction block; outside one the
  // ODBC statement path below is used.
  if (connection_.dialect() == Dialect::kPostgres && connection_.inTransaction()) {
    name_ = "sync_cursor_" + std::to_string(++nextCursorNumber);
    connection_.ExecuteNative("DECLARE " + name_ + " NO SCROLL CURSOR FOR " + text);
    // The first block is fetched here, so an error of the query itself is thrown from Open.
    FetchBlock();
    columns_ = block_.columns();
    return;
  }
  // The lock is held across allocating and executing; statement_ takes the handle only after
  // execution succeeded, so a throw frees it.
  auto lock = connection_.Lock();
  Connection::Impl& d = connection_.impl();
  d.RequireConnected();
  auto statement = std::make_unique<Statement>(d.dbc, &d.watch);
  auto wide = odbc::ToWide(text);
  synclog::HandOverCallLines();
  odbc::Check(SQLExecDirectW(statement->handle.Get(), wide.data(), static_cast<SQLINTEGER>(wide.size())),
              SQL_HANDLE_STMT, statement->handle.Get());
  columns_ = DescribeColumns(statement->handle.Get());
  statement_ = std::move(statement);
}

void Cursor::FetchBlock() {
  block_.Open("FETCH FORWARD " + std::to_string(kBlockRows) + " FROM " + name_, {}, Sql::kNative);
  next_ = 0;
  // With kBlockRows 1000, a block of 250 rows marks the cursor exhausted; exactly 1000 means one
  // more fetch, which may come back empty.
  exhausted_ = block_.rowCount() < kBlockRows;
}

bool Cursor::Next(std::vector<Value>& row) {
  row.clear();
  if (statement_) {
    auto lock = connection_.Lock();
    SQLHSTMT st = statement_->handle.Get();
    const SQLRETURN rc = SQLFetch(st);
    // SQL_NO_DATA ends the rows; any other failing code makes Check throw.
    if (rc == SQL_NO_DATA) return false;
    odbc::Check(rc, SQL_HANDLE_STMT, st);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      // ODBC numbers columns from 1.
      row.push_back(odbc::ReadCell(st, static_cast<SQLUSMALLINT>(c + 1), columns_[c].kind,
                                   static_cast<SQLSMALLINT>(columns_[c].sqlType)));
    }
    return true;
  }
  // Neither a statement nor a named cursor: never opened, or closed.
  if (name_.empty()) return false;
  if (next_ == block_.rowCount()) {
    if (exhausted_) return false;
    FetchBlock();
    // A full last block leaves exhausted_ false, so the next fetch can be empty, which ends the
    // rows here.
    if (block_.rowCount() == 0) return false;
  }
  for (std::size_t c = 0; c < columns_.size(); ++c) row.push_back(block_.at(next_, c));
  ++next_;
  return true;
}

void Cursor::Close() noexcept {
  // The ODBC statement and the block query are released before the named cursor is closed.
  statement_.reset();
  block_.Close();
  if (!name_.empty()) {
    // A failed transaction refuses CLOSE too; its end releases the cursor anyway.
    try {
      if (connection_.connected() && connection_.inTransaction()) connection_.ExecuteNative("CLOSE " + name_);
    } catch (...) {
    }
    name_.clear();
  }
  columns_.clear();
  next_ = 0;
  exhausted_ = false;
}

}  // namespace db
