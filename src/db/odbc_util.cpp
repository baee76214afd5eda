/*
 * Wraps the ODBC C API for the data-access layer: one process-wide environment handle, diagnostic
 * records turned into db::Error, UTF-8 and UTF-16 conversion, statement handles registered with a
 * StatementWatch so running statements can be cancelled, and reading and binding of db::Value
 * cells. ReadCell picks the C type from the Value kind KindOfSqlType gives a column and reads in
 * pieces until the driver reports the whole value. BindInput binds into a caller-owned
 * ParamBuffer, which has to outlive execution because the driver reads bound buffers when the
 * statement runs.
 */
#include "db/odbc_util.h"

#include <algorithm>

#include <cstring>
#include <mutex>

#include "metrics/counters.h"
#include "text/utf8.h"

namespace db::odbc {

SQLHENV Environment() {
  static SQLHENV env = [] {
    SQLHENV h = SQL_NULL_HENV;
    // A failed allocation leaves no handle to read diagnostics from, so a plain message is thrown.
    if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
      throw Error("Cannot allocate the ODBC environment (is unixODBC installed?)");
    // ODBC 3 behaviour is declared on the environment before any connection handle is allocated
    // from it.
    SQLRETURN rc = SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!Ok(rc)) throw MakeError(SQL_HANDLE_ENV, h, "Cannot set ODBC version 3: ");
    return h;
  }();  // C++ guarantees thread-safe one-time initialisation of function statics
  return env;
}

// Joins up to 20 diagnostic records, one per line after the prefix; the SQLSTATE and native code
// come from the first record only. Each call counts one database error.
Error MakeError(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view prefix) {
  metrics::CountDatabaseError();
  std::string message(prefix);
  std::string firstState;
  int firstNative = 0;
  for (SQLSMALLINT rec = 1; rec <= 20; ++rec) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR text[4096];
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRecW(handleType, handle, rec, state, &native, text,
                                  static_cast<SQLSMALLINT>(sizeof text / sizeof text[0]), &len);
    if (!Ok(rc)) break;
    std::size_t n = static_cast<std::size_t>(len);
    // len is the full message length, which can exceed the buffer; clamping to 4095 units keeps
    // the conversion inside what was written.
    if (n >= sizeof text / sizeof text[0]) n = sizeof text / sizeof text[0] - 1;
    std::string recText = ToUtf8(text, n);
    // Trailing newlines, semicolons and spaces are stripped from each record.
    while (!recText.empty() && (recText.back() == '\n' || recText.back() == ';' || recText.back() == ' '))
      recText.pop_back();
    if (rec == 1) {
      // A SQLSTATE is five characters; state has a sixth unit for the terminator.
      firstState = ToUtf8(state, 5);
      firstNative = native;
    } else {
      message += "\n";
    }
    message += recText;
  }
  // When no record could be read firstState stays empty and the message says so.
  if (firstState.empty()) message += "unknown ODBC error (no diagnostic record)";
  return Error(message, firstState, firstNative);
}

void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view what) {
  // SQL_NO_DATA passes as success; SQL_INVALID_HANDLE has no diagnostics to read, so its message
  // is built here.
  if (Ok(rc) || rc == SQL_NO_DATA) return;
  if (rc == SQL_INVALID_HANDLE) throw Error(std::string(what) + "invalid ODBC handle");
  throw MakeError(handleType, handle, what);
}

std::basic_string<SQLWCHAR> ToWide(std::string_view s) {
  std::basic_string<SQLWCHAR> out;
  // A UTF-8 byte never yields more than one UTF-16 unit, and a four-byte sequence yields two, so
  // s.size() is enough.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    const text::Utf8Sequence sequence = text::DecodeUtf8(s, i);
    i += sequence.length;
    char32_t cp = sequence.codePoint;
    // Code points above U+FFFF become surrogate pairs: U+1F600 minus 0x10000 is 0xF600, giving
    // 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<SQLWCHAR>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<SQLWCHAR>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<SQLWCHAR>(cp));
    }
  }
  return out;
}

void AppendUtf8(const SQLWCHAR* w, std::size_t n, std::string& out) {
  // Worst case 3 bytes per UTF-16 unit (a surrogate pair, 2 units, gives 4 bytes).
  const std::size_t start = out.size();
  out.resize(start + 3 * n);
  char* p = out.data() + start;
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = w[i];
    if (cp < 0x80) {
      *p++ = static_cast<char>(cp);
      continue;
    }
    // A high surrogate followed by a low one combines: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10)
    // + 0x200 = 0x1F600.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (w[i + 1] - 0xDC00);
      ++i;
    }
    p = text::WriteUtf8(p, cp);  // a lone surrogate becomes U+FFFD
  }
  // Shrinks to the bytes actually written.
  out.resize(static_cast<std::size_t>(p - out.data()));
}

// Running statement handles of one connection are listed so CancelAll can interrupt them from
// another thread.
void StatementWatch::Add(SQLHSTMT statement) {
  std::lock_guard lock(mutex_);
  running_.push_back(statement);
}

void StatementWatch::Remove(SQLHSTMT statement) {
  std::lock_guard lock(mutex_);
  std::erase(running_, statement);
}

void StatementWatch::CancelAll() {
  std::lock_guard lock(mutex_);  // a statement is freed only after it left the list
  for (SQLHSTMT statement : running_) SQLCancel(statement);
}

std::size_t StatementWatch::open() const {
  std::lock_guard lock(mutex_);
  return running_.size();
}

Statement::Statement(SQLHDBC dbc, StatementWatch* watch) : watch_(watch) {
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h_);
  // Diagnostics are read from the connection handle, since no statement handle exists.
  if (!Ok(rc)) throw MakeError(SQL_HANDLE_DBC, dbc, "Cannot allocate a statement: ");
  if (watch_ == nullptr) return;
  // A positive timeoutSeconds becomes the statement's query timeout.
  if (watch_->timeoutSeconds > 0)
    SQLSetStmtAttr(h_, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN{watch_->timeoutSeconds}), 0);
  // Registered only after allocation succeeded, so the list holds only live handles.
  watch_->Add(h_);
}

Statement::~Statement() {
  if (watch_ != nullptr) watch_->Remove(h_);
  if (h_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, h_);
}

}  // namespace db::odbc

namespace db::odbc {

// Numeric types read as numbers and date and timestamp types as date-times; everything else is
// text, with binary told apart later in ReadCell by IsBinaryType.
Value::Kind KindOfSqlType(SQLSMALLINT t) {
  switch (t) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_TINYINT:
    case SQL_BIGINT:
      return Value::Kind::kNumber;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME:
    case SQL_TIMESTAMP:
      return Value::Kind::kDateTime;
    default:
      return Value::Kind::kText;
  }
}

// Text that TryNumber does not accept is kept as text rather than failing.
Value NumberFromText(std::string_view text) {
  Value v;
  if (Value::TryNumber(text, v)) return v;
  return Value::Text(std::string(text));
}

Value FromTimestamp(const SQL_TIMESTAMP_STRUCT& ts) {
  DateTime dt;
  dt.year = ts.year;
  dt.month = ts.month;
  dt.day = ts.day;
  dt.hour = ts.hour;
  dt.minute = ts.minute;
  dt.second = ts.second;
  // ODBC's fraction is in billionths of a second, the same unit as nanosecond.
  dt.nanosecond = ts.fraction;
  return Value::FromDateTime(dt);
}

SQL_TIMESTAMP_STRUCT ToTimestamp(const DateTime& dt) {
  SQL_TIMESTAMP_STRUCT ts{};
  ts.year = static_cast<SQLSMALLINT>(dt.year);
  ts.month = static_cast<SQLUSMALLINT>(dt.month);
  ts.day = static_cast<SQLUSMALLINT>(dt.day);
  ts.hour = static_cast<SQLUSMALLINT>(dt.hour);
  ts.minute = static_cast<SQLUSMALLINT>(dt.minute);
  ts.second = static_cast<SQLUSMALLINT>(dt.second);
  ts.fraction = dt.nanosecond;
  return ts;
}

Value ReadCell(SQLHSTMT st, SQLUSMALLINT col, Value::Kind kind, SQLSMALLINT sqlType) {
  SQLLEN ind = 0;
  if (kind == Value::Kind::kNumber) {
    // Read in pieces until the driver has given the whole text: a number is never cut short.
    char buf[160];
    std::string digits;
    for (;;) {
      // SQL_C_CHAR keeps one byte of buf for the terminator, so a cut-off piece carries 159
      // characters.
      SQLRETURN rc = SQLGetData(st, col, SQL_C_CHAR, buf, sizeof buf, &ind);
      if (rc == SQL_NO_DATA) break;
      Check(rc, SQL_HANDLE_STMT, st);
      if (ind == SQL_NULL_DATA) return Value();
      const bool more =
          rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) >= sizeof buf);
      // A 200-digit number gives 159 digits with more set, then a second call reports ind 41 and
      // gives the rest.
      const std::size_t got = more ? sizeof buf - 1 : (ind < 0 ? std::strlen(buf) : static_cast<std::size_t>(ind));
      // A value fitting in one piece is converted straight from buf without building digits.
      if (!more && digits.empty()) return NumberFromText(std::string_view(buf, got));
      digits.append(buf, got);
      if (!more) break;
    }
    return NumberFromText(digits);
  }
  if (kind == Value::Kind::kDateTime) {
    SQL_TIMESTAMP_STRUCT ts{};
    SQLRETURN rc = SQLGetData(st, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
    Check(rc, SQL_HANDLE_STMT, st);
    if (ind == SQL_NULL_DATA) return Value();
    return FromTimestamp(ts);
  }
  if (IsBinaryType(sqlType)) {
    std::string bytes;
    char buf[8192];
    for (;;) {
      SQLRETURN rc = SQLGetData(st, col, SQL_C_BINARY, buf, sizeof buf, &ind);
      if (rc == SQL_NO_DATA) break;
      Check(rc, SQL_HANDLE_STMT, st);
      if (ind == SQL_NULL_DATA) return Value();
      // Binary data has no terminator, so a full piece gives all 8192 bytes; SQL_SUCCESS marks the
      // last piece.
      const std::size_t got = (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) > sizeof buf)
                                  ? sizeof buf
                                  : static_cast<std::size_t>(ind);
      bytes.append(buf, got);
      if (rc == SQL_SUCCESS) break;
    }
    return Value::Text(std::move(bytes));
  }
  // Text: UTF-16 from the driver, UTF-8 to the caller. Long values arrive in pieces, which are
  // joined before converting (a surrogate pair may straddle two pieces).
  SQLWCHAR buf[1024];
  // One unit is kept for the terminator SQL_C_WCHAR writes, so a cut-off piece gives 1023 units.
  const std::size_t cap = sizeof buf / sizeof buf[0] - 1;
  std::basic_string<SQLWCHAR> pieces;
  for (;;) {
    SQLRETURN rc = SQLGetData(st, col, SQL_C_WCHAR, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, st);
    if (ind == SQL_NULL_DATA) return Value();
    const bool more =
        rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) / sizeof(SQLWCHAR) > cap);
    const std::size_t chars = more ? cap : static_cast<std::size_t>(ind) / sizeof(SQLWCHAR);
    if (!more && pieces.empty()) return Value::Text(ToUtf8(buf, chars));
    pieces.append(buf, chars);
    if (!more) break;
  }
  return Value::Text(ToUtf8(pieces.data(), pieces.size()));
}

void BindInput(SQLHSTMT st, SQLUSMALLINT index, const Value& v, bool emptyAsNull, ParamBuffer& buf) {
  SQLRETURN rc;
  switch (v.kind()) {
    case Value::Kind::kText:
      // With emptyAsNull an empty text falls through to the NULL case below.
      if (!(emptyAsNull && v.text().empty())) {
        buf.wide = ToWide(v.text());
        buf.ind = static_cast<SQLLEN>(buf.wide.size() * sizeof(SQLWCHAR));
        // Column size may not be zero, so an empty text binds with size 1 and length 0; above 4000
        // characters the long type is used.
        const SQLULEN chars = buf.wide.empty() ? 1 : buf.wide.size();
        rc = SQLBindParameter(st, index, SQL_PARAM_INPUT, SQL_C_WCHAR, chars > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR,
                              chars, 0, buf.wide.data(), buf.ind, &buf.ind);
        break;
      }
      [[fallthrough]];
    case Value::Kind::kNull:
      buf.ind = SQL_NULL_DATA;
      // NULL binds no buffer, only the indicator.
      rc = SQLBindParameter(st, index, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0, &buf.ind);
      break;
    case Value::Kind::kNumber: {
      // Numbers bind as their decimal text; precision counts its digits and scale those after the
      // dot, so "-12.345" gives precision 5 and scale 3.
      buf.narrow = v.number();
      buf.ind = static_cast<SQLLEN>(buf.narrow.size());
      const std::size_t dot = buf.narrow.find('.');
      SQLSMALLINT scale = dot == std::string::npos ? 0 : static_cast<SQLSMALLINT>(buf.narrow.size() - dot - 1);
      SQLULEN precision = 0;
      for (char c : buf.narrow) precision += (c >= '0' && c <= '9') ? 1 : 0;
      rc = SQLBindParameter(st, index, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_NUMERIC, precision, scale, buf.narrow.data(),
                            buf.ind, &buf.ind);
      break;
    }
    case Value::Kind::kDateTime:
      buf.ts = ToTimestamp(v.datetime());
      buf.ind = sizeof buf.ts;
      // 19 is the length of yyyy-mm-dd hh:mm:ss.
      rc = SQLBindParameter(st, index, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, &buf.ts,
                            sizeof buf.ts, &buf.ind);
      break;
    default:
      throw Error("unknown value kind");
  }
  Check(rc, SQL_HANDLE_STMT, st, "Cannot bind a parameter: ");
}

}  // namespace db::odbc
