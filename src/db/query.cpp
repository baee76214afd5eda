#include "db/query.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <memory>

#include "db/odbc_util.h"
#include "db/sql_text.h"
#include "db/statement_recorder.h"
#include "log/monthly_log.h"
#include "text/ascii.h"

namespace db {

namespace {

// Replaces the named parameters found in text by '?' and binds their values in order of occurrence.
std::string BindNamed(SQLHSTMT st, const std::string& text, const std::vector<NamedParam>& found, const Params& params,
                      bool emptyAsNull, std::deque<odbc::ParamBuffer>& buffers) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  SQLUSMALLINT index = 1;
  for (const NamedParam& p : found) {
    const Value* v = params.Find(p.name);
    if (!v) throw Error("Parameter '" + p.name + "' not found (no value was given for :" + p.name + ")", "07002");
    out.append(text, pos, p.offset - pos);
    out.push_back('?');
    pos = p.offset + p.length;
    buffers.emplace_back();
    odbc::BindInput(st, index++, *v, emptyAsNull, buffers.back());
  }
  out.append(text, pos, std::string::npos);
  return out;
}

// Results whose columns all have a bounded size are fetched in blocks of rows into bound buffers
// (far fewer driver calls than one SQLGetData per cell); long or binary columns use SQLGetData.
// A block holds at most kBlockRows rows and, for wide rows (text columns of thousands of characters),
// as many as fit in kBlockBytes: the buffers of every query then stay small heap blocks that the
// allocator reuses, where 64 rows of 4000-character columns took megabytes that were mapped, cleared
// and given back to the kernel on every call (the fixed cost of a one-row list).
// Text without a bound (long varchar, text, CLOB, or a size the driver does not know) is bound with
// room for kLongTextBoundChars characters, when the driver can read a cell of a block again: a
// longer value is then read whole with SQLGetData, which costs a few driver calls for that cell only.
constexpr std::size_t kMaxBoundChars = 4000;
constexpr std::size_t kLongTextBoundChars = 512;
constexpr SQLULEN kBlockRows = 64;
constexpr std::size_t kBlockBytes = 64 * 1024;

// Whole numbers that always fit 64 bits (integer types, NUMBER(p) of at most 18 digits) are bound as
// integers: the driver converts them with one strtoll where its text conversion of a number goes
// through the client's locale for every cell.
bool WholeNumber(const Column& c) {
  switch (c.sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
      return true;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      return c.decimalDigits == 0 && c.size > 0 && c.size <= 18;
    default:
      return false;
  }
}

bool UnboundedText(const Column& c) {
  return c.IsLongText() || (c.kind == Value::Kind::kText && (c.size == 0 || c.size > kMaxBoundChars));
}

// Whether the driver reads a bound cell of a block again (SQLGetData on a bound column of a row of
// the block, after SQLSetPos to it). psqlODBC does, though it lists no positioning operation for
// forward-only cursors; the long numbers of every result already rely on it.
bool RereadsCellsOfABlock(SQLHDBC dbc) {
  constexpr SQLUINTEGER kNeeded = SQL_GD_BLOCK | SQL_GD_BOUND;
  SQLUINTEGER getData = 0;
  return odbc::Ok(SQLGetInfoW(dbc, SQL_GETDATA_EXTENSIONS, &getData, sizeof getData, nullptr)) &&
         (getData & kNeeded) == kNeeded;
}

bool BlockFetchable(const std::vector<Column>& columns, SQLHDBC dbc) {
  bool unboundedText = false;
  for (const Column& c : columns) {
    if (c.IsBinary()) return false;
    unboundedText = unboundedText || UnboundedText(c);
  }
  return !unboundedText || RereadsCellsOfABlock(dbc);
}

void FetchBlocks(SQLHSTMT st, const std::vector<Column>& columns, std::vector<Value>& cells) {
  struct Binding {
    SQLSMALLINT cType;
    SQLLEN width;                  // bytes per row
    std::unique_ptr<char[]> data;  // written by the driver; only the bytes its indicator counts are read
    std::vector<SQLLEN> ind;
  };
  std::vector<Binding> bind(columns.size());
  std::size_t rowBytes = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const Column& col = columns[i];
    Binding& b = bind[i];
    if (col.kind == Value::Kind::kNumber && WholeNumber(col)) {
      b.cType = SQL_C_SBIGINT;
      b.width = sizeof(SQLBIGINT);
    } else if (col.kind == Value::Kind::kNumber) {
      b.cType = SQL_C_CHAR;
      b.width = 160;
    } else if (col.kind == Value::Kind::kDateTime) {
      b.cType = SQL_C_TYPE_TIMESTAMP;
      b.width = sizeof(SQL_TIMESTAMP_STRUCT);
    } else {
      b.cType = SQL_C_WCHAR;
      const std::size_t chars = UnboundedText(col) ? kLongTextBoundChars : col.size;
      b.width = static_cast<SQLLEN>((chars + 1) * sizeof(SQLWCHAR));
    }
    rowBytes += static_cast<std::size_t>(b.width);
  }
  const SQLULEN blockRows = std::clamp<SQLULEN>(kBlockBytes / std::max<std::size_t>(rowBytes, 1), 1, kBlockRows);
  for (Binding& b : bind) {
    b.data = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(b.width) * blockRows);
    b.ind.assign(blockRows, 0);
  }
  SQLULEN fetched = 0;
  odbc::Check(SQLSetStmtAttr(st, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
              SQL_HANDLE_STMT, st);
  odbc::Check(SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows), 0), SQL_HANDLE_STMT,
              st);
  odbc::Check(SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_HANDLE_STMT, st);
  for (std::size_t i = 0; i < columns.size(); ++i)
    odbc::Check(SQLBindCol(st, static_cast<SQLUSMALLINT>(i + 1), bind[i].cType, bind[i].data.get(), bind[i].width,
                           bind[i].ind.data()),
                SQL_HANDLE_STMT, st);
  for (;;) {
    SQLRETURN rc = SQLFetch(st);
    if (rc == SQL_NO_DATA) break;
    odbc::Check(rc, SQL_HANDLE_STMT, st);
    for (SQLULEN r = 0; r < fetched; ++r) {
      for (std::size_t i = 0; i < columns.size(); ++i) {
        const Binding& b = bind[i];
        const SQLLEN ind = b.ind[r];
        const char* cell = b.data.get() + static_cast<std::size_t>(b.width) * r;
        if (ind == SQL_NULL_DATA) {
          cells.emplace_back();
        } else if (b.cType == SQL_C_SBIGINT) {
          SQLBIGINT n;
          std::memcpy(&n, cell, sizeof n);
          cells.push_back(Value::Integer(n));
        } else if (b.cType == SQL_C_CHAR && (ind == SQL_NO_TOTAL || ind >= b.width)) {
          // Longer than the buffer (a PostgreSQL numeric of hundreds of digits): read the whole value.
          odbc::Check(SQLSetPos(st, static_cast<SQLSETPOSIROW>(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE),
                      SQL_HANDLE_STMT, st, "Cannot read a long value: ");
          cells.push_back(odbc::ReadCell(st, static_cast<SQLUSMALLINT>(i + 1), Value::Kind::kNumber, SQL_NUMERIC));
        } else if (b.cType == SQL_C_CHAR) {
          const std::size_t n = ind < 0 ? std::strlen(cell) : static_cast<std::size_t>(ind);
          cells.push_back(odbc::NumberFromText(std::string_view(cell, n)));
        } else if (b.cType == SQL_C_TYPE_TIMESTAMP) {
          SQL_TIMESTAMP_STRUCT ts;
          std::memcpy(&ts, cell, sizeof ts);
          cells.push_back(odbc::FromTimestamp(ts));
        } else if (ind == SQL_NO_TOTAL || ind > b.width - static_cast<SQLLEN>(sizeof(SQLWCHAR))) {
          // Longer than the buffer (an unbounded varchar, a long text): read the whole value.
          odbc::Check(SQLSetPos(st, static_cast<SQLSETPOSIROW>(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE),
                      SQL_HANDLE_STMT, st, "Cannot read a long value: ");
          cells.push_back(odbc::ReadCell(st, static_cast<SQLUSMALLINT>(i + 1), Value::Kind::kText,
                                         static_cast<SQLSMALLINT>(columns[i].sqlType)));
        } else {
          std::string text;
          odbc::AppendUtf8(reinterpret_cast<const SQLWCHAR*>(cell), static_cast<std::size_t>(ind) / sizeof(SQLWCHAR),
                           text);
          cells.push_back(Value::Text(std::move(text)));
        }
      }
    }
  }
}

// One statement run on the connection: the text translated for the dialect, its named parameters
// bound, executed on a handle of its own, or, for a query the connection runs again outside a
// transaction, on the handle the connection keeps prepared for it (docs/database.md). sentText
// receives the text the driver got.
class Run {
 public:
  Run(Connection::Impl& d, std::string_view sql, const Params& params, Sql mode, bool query, std::string& sentText)
      : d_(d) {
    recording::OnStatement(sql, params, mode);
    std::string text = d.Text(sql, mode);
    const std::vector<NamedParam> found = FindNamedParams(text);
    bool prepare = false;
    // In a transaction nothing is kept: on PostgreSQL an error of a kept statement (see below) would
    // end the transaction, where a fresh run of the text would not have failed.
    if (query && !d.inTransaction && StatementCache::Keepable(text, !found.empty())) {
      keep_ = true;
      statement_ = d.statements.Take(text);
      if (statement_ && RunKept()) {
        sentText = std::move(text);
        return;
      }
      prepare = d.statements.RunsAgain(text) || statement_;
      statement_.reset();
      keep_ = prepare;
    }
    statement_ = std::make_unique<odbc::Statement>(d.dbc, &d.watch);
    SQLHSTMT st = statement_->Get();
    std::deque<odbc::ParamBuffer> buffers;  // read by the driver during the execution only
    sentText =
        found.empty() ? std::move(text) : BindNamed(st, text, found, params, d.dialect == Dialect::kPostgres, buffers);
    auto wide = odbc::ToWide(sentText);
    synclog::HandOverCallLines();
    if (prepare) {
      odbc::Check(SQLPrepareW(st, wide.data(), static_cast<SQLINTEGER>(wide.size())), SQL_HANDLE_STMT, st);
      rc_ = SQLExecute(st);
    } else {
      rc_ = SQLExecDirectW(st, wide.data(), static_cast<SQLINTEGER>(wide.size()));
    }
    odbc::Check(rc_, SQL_HANDLE_STMT, st);
  }

  SQLHSTMT statement() const { return statement_->Get(); }
  SQLRETURN rc() const { return rc_; }

  // The results are read: a kept query rests in the connection's cache again under sentText, its
  // cursor closed and its columns unbound. A run that ends without this (an error) frees its handle.
  void Done(std::string_view sentText) {
    if (!keep_) return;
    SQLHSTMT st = statement_->Get();
    if (!odbc::Ok(SQLFreeStmt(st, SQL_CLOSE)) || !odbc::Ok(SQLFreeStmt(st, SQL_UNBIND)) ||
        !odbc::Ok(SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0)) ||
        !odbc::Ok(SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0))) {
      return;
    }
    statement_->LeaveWatch();
    d_.statements.Keep(sentText, std::move(statement_));
  }

 private:
  // Executes the kept statement; false when its plan no longer fits the tables (PostgreSQL refuses a
  // plan whose result columns changed, after a column was added to a table it reads): the text is
  // then prepared afresh. Any other error is the run's.
  bool RunKept() {
    statement_->JoinWatch();
    SQLHSTMT st = statement_->Get();
    synclog::HandOverCallLines();
    rc_ = SQLExecute(st);
    if (odbc::Ok(rc_) || rc_ == SQL_NO_DATA) return true;
    Error error = odbc::MakeError(SQL_HANDLE_STMT, st);
    if (error.sqlstate() != kPlanNoLongerFits) throw error;
    return false;
  }

  static constexpr const char* kPlanNoLongerFits = "0A000";

  Connection::Impl& d_;
  std::unique_ptr<odbc::Statement> statement_;
  SQLRETURN rc_ = SQL_SUCCESS;
  bool keep_ = false;
};

}  // namespace

bool Column::IsBinary() const { return odbc::IsBinaryType(static_cast<SQLSMALLINT>(sqlType)); }

bool Column::IsLongText() const { return sqlType == SQL_LONGVARCHAR || sqlType == SQL_WLONGVARCHAR; }

std::vector<Column> DescribeColumns(SQLHSTMT st) {
  SQLSMALLINT ncols = 0;
  odbc::Check(SQLNumResultCols(st, &ncols), SQL_HANDLE_STMT, st);
  std::vector<Column> columns;
  columns.reserve(static_cast<std::size_t>(ncols));
  for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(ncols); ++c) {
    SQLWCHAR name[256];
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    odbc::Check(SQLDescribeColW(st, c, name, 256, &nameLen, &type, &size, &digits, &nullable), SQL_HANDLE_STMT, st);
    Column col;
    col.name = text::ToUpperAscii(odbc::ToUtf8(name, static_cast<std::size_t>(nameLen < 256 ? nameLen : 255)));
    col.sqlType = type;
    col.size = size;
    col.decimalDigits = digits;
    col.nullable = nullable != SQL_NO_NULLS;
    col.kind = odbc::KindOfSqlType(type);
    columns.push_back(std::move(col));
  }
  return columns;
}

Params::Params(std::initializer_list<std::pair<std::string, Value>> values) {
  for (const auto& [name, value] : values) Set(name, value);
}

Params& Params::Set(std::string_view name, Value v) {
  std::string key = text::ToUpperAscii(name);
  if (!key.empty() && key.front() == ':') key.erase(0, 1);
  for (auto& entry : values_)
    if (entry.first == key) {
      entry.second = std::move(v);
      return *this;
    }
  values_.emplace_back(std::move(key), std::move(v));
  return *this;
}

const Value* Params::Find(std::string_view name) const {
  for (const auto& entry : values_)
    if (text::EqualsIgnoreCase(entry.first, name)) return &entry.second;
  return nullptr;
}

const Value& Row::operator[](std::size_t column) const { return q_->at(index_, column); }
const Value& Row::operator[](std::string_view name) const { return q_->at(index_, q_->ColumnIndex(name)); }
std::string Row::Text(std::string_view name) const { return RenderForDevice((*this)[name]); }

std::optional<std::size_t> Query::FindColumn(std::string_view name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (text::EqualsIgnoreCase(columns_[i].name, name)) return i;
  return std::nullopt;
}

std::size_t Query::ColumnIndex(std::string_view name) const {
  if (auto i = FindColumn(name)) return *i;
  throw Error("Field '" + text::ToUpperAscii(name) + "' not found");
}

const Value& Query::Field(std::string_view column) const {
  const std::size_t c = ColumnIndex(column);
  if (rowCount() == 0) throw Error("Field '" + text::ToUpperAscii(column) + "': the query has no rows");
  return at(0, c);
}

void Query::Close() {
  active_ = false;
  columns_.clear();
  cells_.clear();
}

void Query::Open(std::string_view sql, const Params& params, Sql mode) {
  Close();
  auto lock = conn_->Lock();
  Connection::Impl& d = conn_->impl();
  d.RequireConnected();
  Run run(d, sql, params, mode, /*query=*/true, sentText_);
  SQLHSTMT st = run.statement();
  SQLRETURN rc = run.rc();

  std::vector<Column> columns = DescribeColumns(st);
  const auto ncols = static_cast<SQLSMALLINT>(columns.size());
  std::vector<Value> cells;
  if (ncols > 0) {
    SQLLEN expected = 0;  // psqlODBC knows the row count of a fully fetched result
    if (odbc::Ok(SQLRowCount(st, &expected)) && expected > 0 && expected < 10000000)
      cells.reserve(static_cast<std::size_t>(expected) * static_cast<std::size_t>(ncols));
    if (BlockFetchable(columns, d.dbc)) {
      FetchBlocks(st, columns, cells);
    } else {
      for (;;) {
        rc = SQLFetch(st);
        if (rc == SQL_NO_DATA) break;
        odbc::Check(rc, SQL_HANDLE_STMT, st);
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(ncols); ++c) {
          const Column& col = columns[c - 1];
          cells.push_back(odbc::ReadCell(st, c, col.kind, static_cast<SQLSMALLINT>(col.sqlType)));
        }
      }
    }
  }
  run.Done(sentText_);
  columns_ = std::move(columns);
  cells_ = std::move(cells);
  active_ = true;
}

std::int64_t Query::Execute(std::string_view sql, const Params& params, Sql mode) {
  Close();
  auto lock = conn_->Lock();
  Connection::Impl& d = conn_->impl();
  d.RequireConnected();
  Run run(d, sql, params, mode, /*query=*/false, sentText_);
  SQLLEN rows = 0;
  if (run.rc() != SQL_NO_DATA) SQLRowCount(run.statement(), &rows);
  return rows;
}

}  // namespace db
