#pragma once
// Internal ODBC helpers of the data-access layer (not part of the public API).
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/error.h"
#include "db/statement_cache.h"

namespace db::odbc {

// The process-wide ODBC environment (ODBC 3), created once, thread-safely, on first use.
SQLHENV Environment();

// Collects the diagnostic records of a handle into a db::Error (message: the records' texts joined
// with "\n"; SQLSTATE and native code: the first record's). prefix goes before the message.
Error MakeError(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view prefix = {});
// Throws MakeError(...) when rc is not SQL_SUCCESS / SQL_SUCCESS_WITH_INFO / SQL_NO_DATA.
void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view what = {});
inline bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// UTF-8 <-> UTF-16 (SQLWCHAR) conversion. Invalid UTF-8 bytes become U+FFFD.
std::basic_string<SQLWCHAR> ToWide(std::string_view utf8);
void AppendUtf8(const SQLWCHAR* text, std::size_t length, std::string& out);
inline std::string ToUtf8(const SQLWCHAR* text, std::size_t length) {
  std::string out;
  AppendUtf8(text, length, out);
  return out;
}

// The statements of one connection that are running, so that another thread can cancel them (at
// shutdown), and the time limit each of them gets.
class StatementWatch {
 public:
  // Seconds a statement may run before the driver cancels it; 0 = no limit.
  unsigned timeoutSeconds = 0;
  void Add(SQLHSTMT statement);
  void Remove(SQLHSTMT statement);
  // Asks the driver to cancel every running statement; the calls running them fail with the
  // database's error. Safe from any thread.
  void CancelAll();
  std::size_t open() const;

 private:
  mutable std::mutex mutex_;
  std::vector<SQLHSTMT> running_;
};

// RAII statement handle; with a watch, under the watch's time limit and cancellable through it.
class Statement {
 public:
  explicit Statement(SQLHDBC dbc, StatementWatch* watch = nullptr);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  SQLHSTMT Get() const { return h_; }
  // A statement kept prepared between runs leaves its watch while it rests, and joins it again for
  // each run.
  void LeaveWatch() {
    if (watch_ != nullptr) watch_->Remove(h_);
  }
  void JoinWatch() {
    if (watch_ != nullptr) watch_->Add(h_);
  }

 private:
  SQLHSTMT h_ = SQL_NULL_HSTMT;
  StatementWatch* watch_ = nullptr;
};

}  // namespace db::odbc

namespace db {

struct Connection::Impl {
  SQLHDBC dbc = SQL_NULL_HDBC;
  // Atomic: read without the lock by connected()/inTransaction()/dialect() from other threads.
  std::atomic<bool> connected{false};
  std::atomic<bool> inTransaction{false};
  std::atomic<Dialect> dialect{Dialect::kUnknown};
  std::string dbmsName;
  std::string currentSchema;  // PostgreSQL: schema of unpackaged procedures
  std::mutex mutex;
  // The parameters of the last Connect(), kept for a later attempt (FireDAC keeps them too: a
  // connection that failed at session start is tried again by the next statement).
  bool hasParams = false;
  std::string database, user, password;
  ConnectOptions options;
  odbc::StatementWatch watch;
  // The queries kept prepared on this handle.
  StatementCache statements;

  // Statement text to send: translated for kOracle on PostgreSQL, else unchanged.
  std::string Text(std::string_view sql, Sql mode) const;
  // Connects with the kept parameters when not connected (throws the connection error); the caller
  // holds the mutex.
  void RequireConnected();
  void ConnectLocked();
};

}  // namespace db

#include "db/value.h"

namespace db::odbc {

// The kind of value a column of this ODBC SQL type gives.
Value::Kind KindOfSqlType(SQLSMALLINT sqlType);
inline bool IsBinaryType(SQLSMALLINT t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }

}  // namespace db::odbc

namespace db {
struct Column;
// The result columns of an executed statement, as the layer describes them.
std::vector<Column> DescribeColumns(SQLHSTMT st);
}  // namespace db

namespace db::odbc {

// Reads column col (1-based) of the current row with SQLGetData.
Value ReadCell(SQLHSTMT st, SQLUSMALLINT col, Value::Kind kind, SQLSMALLINT sqlType);

// Value read back from a bound number buffer (text such as "12.50"); text when not a number.
Value NumberFromText(std::string_view text);
Value FromTimestamp(const SQL_TIMESTAMP_STRUCT& ts);
SQL_TIMESTAMP_STRUCT ToTimestamp(const DateTime& dt);

// Storage that a bound parameter needs until the statement has run.
struct ParamBuffer {
  std::basic_string<SQLWCHAR> wide;
  std::string narrow;
  SQL_TIMESTAMP_STRUCT ts{};
  SQLLEN ind = 0;
};

// Binds v as input parameter index (1-based). emptyAsNull: bind empty text as null (Oracle's
// semantics, used for the PostgreSQL dialect).
void BindInput(SQLHSTMT st, SQLUSMALLINT index, const Value& v, bool emptyAsNull, ParamBuffer& buf);

}  // namespace db::odbc
