/*
 * Prepares and runs a stored procedure by name over ODBC. Prepare checks the name, splits an
 * optional owner prefix at the last dot and fills params_ from the database's description. Under
 * PostgreSQL the description comes from the pg_proc catalogue; otherwise it comes from
 * SQLProcedureColumns, with SQLProcedures as the existence check when no parameter rows come back.
 * Set and Get address positions in params_ order. Execute builds a CALL text with one marker per
 * parameter, binds each position to a buffer that lives through the call, runs it, drains result
 * sets and copies the outputs back into values_.
 */
#include "db/stored_proc.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "db/odbc_util.h"
#include "db/statement_recorder.h"
#include "log/monthly_log.h"
#include "text/ascii.h"

namespace db {

namespace {

// Allows letters, digits, _, $, # and dots, but no leading or trailing dot: "PKG.P_X" passes, ""
// and "PKG." fail.
bool ValidName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' || c == '.')) return false;
  return s.front() != '.' && s.back() != '.';
}

std::string GetText(SQLHSTMT st, SQLUSMALLINT col) {
  Value v = odbc::ReadCell(st, col, Value::Kind::kText, SQL_WVARCHAR);
  // A null cell reads as empty text.
  return v.isNull() ? std::string() : v.text();
}

long long GetInt(SQLHSTMT st, SQLUSMALLINT col) {
  SQLBIGINT v = 0;
  SQLLEN ind = 0;
  odbc::Check(SQLGetData(st, col, SQL_C_SBIGINT, &v, sizeof v, &ind), SQL_HANDLE_STMT, st);
  // A null cell reads as 0.
  return ind == SQL_NULL_DATA ? 0 : v;
}

// One description row with its ordinal, which is kept only to sort the rows into call order.
struct Described {
  long long ordinal;
  ProcParam param;
};

// Rows of SQLProcedureColumns for (catalog, schema, proc); empty pointers are passed as NULL.
std::vector<Described> Describe(SQLHDBC dbc, const std::string* catalog, const std::string* schema,
                                const std::string& proc) {
  odbc::Statement st(dbc);
  // The wide strings are declared here so their buffers stay alive through the catalogue call.
  std::basic_string<SQLWCHAR> wc, ws, wp = odbc::ToWide(proc);
  if (catalog) wc = odbc::ToWide(*catalog);
  if (schema) ws = odbc::ToWide(*schema);
  synclog::HandOverCallLines();
  SQLRETURN rc =
      SQLProcedureColumnsW(st.Get(), catalog ? wc.data() : nullptr, catalog ? static_cast<SQLSMALLINT>(wc.size()) : 0,
                           schema ? ws.data() : nullptr, schema ? static_cast<SQLSMALLINT>(ws.size()) : 0, wp.data(),
                           static_cast<SQLSMALLINT>(wp.size()), nullptr, 0);
  odbc::Check(rc, SQL_HANDLE_STMT, st.Get(), "Cannot describe procedure " + proc + ": ");
  std::vector<Described> out;
  for (;;) {
    rc = SQLFetch(st.Get());
    if (rc == SQL_NO_DATA) break;
    odbc::Check(rc, SQL_HANDLE_STMT, st.Get());
    Described d;
    // Columns: 4 COLUMN_NAME, 5 COLUMN_TYPE, 6 DATA_TYPE, 7 TYPE_NAME, 8 COLUMN_SIZE, 10 DECIMAL_DIGITS,
    // 18 ORDINAL_POSITION (read in increasing order, as SQLGetData requires).
    d.param.name = text::ToUpperAscii(GetText(st.Get(), 4));
    const long long columnType = GetInt(st.Get(), 5);
    d.param.sqlType = static_cast<int>(GetInt(st.Get(), 6));
    const std::string typeName = text::ToLowerAscii(GetText(st.Get(), 7));
    // A negative or null column size becomes 0; Execute then falls back to a default precision or
    // width.
    d.param.size = static_cast<std::uint64_t>(std::max(0LL, GetInt(st.Get(), 8)));
    d.param.decimalDigits = static_cast<int>(GetInt(st.Get(), 10));
    d.ordinal = GetInt(st.Get(), 18);
    switch (columnType) {
      case SQL_PARAM_INPUT:
        d.param.direction = ParamDirection::kInput;
        break;
      case SQL_PARAM_OUTPUT:
        d.param.direction = ParamDirection::kOutput;
        break;
      case SQL_PARAM_INPUT_OUTPUT:
        d.param.direction = ParamDirection::kInputOutput;
        break;
      default:
        continue;  // return values and result-set columns are not call parameters
    }
    d.param.kind = odbc::KindOfSqlType(static_cast<SQLSMALLINT>(d.param.sqlType));
    // Only parameters that ODBC reports as text are rechecked by type name: "timestamp with time
    // zone" becomes a date-time and "int4" a number; other names stay text.
    if (d.param.kind == Value::Kind::kText) {
      // psqlODBC describes domains (orafce's DATE is a domain over timestamp) by their name only.
      if (typeName == "date" || typeName.rfind("timestamp", 0) == 0) {
        d.param.kind = Value::Kind::kDateTime;
        d.param.sqlType = SQL_TYPE_TIMESTAMP;
      } else if (typeName == "numeric" || typeName == "number" || typeName == "integer" || typeName == "int4" ||
                 typeName == "int8" || typeName == "bigint" || typeName == "float8") {
        d.param.kind = Value::Kind::kNumber;
        d.param.sqlType = SQL_NUMERIC;
      }
    }
    out.push_back(std::move(d));
  }
  // The stable sort keeps driver order among equal ordinals; the resulting vector order is the
  // position numbering that Set and Get use.
  std::stable_sort(out.begin(), out.end(),
                   [](const Described& a, const Described& b) { return a.ordinal < b.ordinal; });
  return out;
}

// PostgreSQL: psqlODBC describes domain-typed parameters (orafce's DATE and VARCHAR2) as "unknown",
// so the procedure's parameters are read from the catalog, following domains to their base types.
// Returns false when no such procedure exists; throws when the name is overloaded.
bool DescribePostgres(SQLHDBC dbc, const std::string& schema, const std::string& proc, std::vector<Described>& out) {
  // Returns one row per argument, ordered by procedure oid and then position. A procedure without
  // arguments still yields one row whose position is null and reads as 0. proallargtypes includes
  // output arguments, while proargtypes holds inputs only. A domain's category is taken from its
  // base type.
  static const char* kSql =
      "SELECT p.oid::text, a.ord, COALESCE(p.proargnames[a.ord], ''), "
      "       COALESCE(p.proargmodes[a.ord]::text, 'i'), "
      "       (SELECT bt.typcategory::text FROM pg_type bt WHERE bt.oid = "
      "          CASE WHEN t.typtype = 'd' THEN t.typbasetype ELSE t.oid END) "
      "  FROM pg_proc p "
      "  JOIN pg_namespace n ON n.oid = p.pronamespace "
      "  LEFT JOIN LATERAL unnest(COALESCE(p.proallargtypes, p.proargtypes::oid[])) WITH ORDINALITY AS a(typ, ord) "
      "         ON true "
      "  LEFT JOIN pg_type t ON t.oid = a.typ "
      " WHERE n.nspname = ? AND p.proname = ? AND p.prokind = 'p' "
      " ORDER BY p.oid, a.ord";
  odbc::Statement st(dbc);
  auto ws = odbc::ToWide(schema), wp = odbc::ToWide(proc);
  // The lengths are in bytes, and the same variables serve as the length indicators, so they must
  // stay alive until the statement executes.
  SQLLEN ls = static_cast<SQLLEN>(ws.size() * sizeof(SQLWCHAR)), lp = static_cast<SQLLEN>(wp.size() * sizeof(SQLWCHAR));
  odbc::Check(
      SQLBindParameter(st.Get(), 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, ws.size() + 1, 0, ws.data(), ls, &ls),
      SQL_HANDLE_STMT, st.Get());
  odbc::Check(
      SQLBindParameter(st.Get(), 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, wp.size() + 1, 0, wp.data(), lp, &lp),
      SQL_HANDLE_STMT, st.Get());
  auto q = odbc::ToWide(kSql);
  synclog::HandOverCallLines();
  odbc::Check(SQLExecDirectW(st.Get(), q.data(), static_cast<SQLINTEGER>(q.size())), SQL_HANDLE_STMT, st.Get(),
              "Cannot describe procedure " + schema + "." + proc + ": ");
  std::string firstOid;
  bool found = false;
  for (;;) {
    SQLRETURN rc = SQLFetch(st.Get());
    if (rc == SQL_NO_DATA) break;
    odbc::Check(rc, SQL_HANDLE_STMT, st.Get());
    const std::string oid = GetText(st.Get(), 1);
    if (!found) firstOid = oid;
    found = true;
    // Rows with a second oid mean two procedures share the name; the oid of the first row fetched
    // decides which is expected.
    if (oid != firstOid)
      throw Error("Stored procedure " + text::ToUpperAscii(schema) + "." + text::ToUpperAscii(proc) +
                      " is overloaded; the stand-in ERP must declare one procedure per name",
                  "42725");
    const long long ord = GetInt(st.Get(), 2);
    if (ord == 0) continue;  // no parameters
    Described d;
    d.ordinal = ord;
    d.param.name = text::ToUpperAscii(GetText(st.Get(), 3));
    const std::string mode = GetText(st.Get(), 4);
    const std::string category = GetText(st.Get(), 5);
    // Modes are i for in, o for out, b for in/out and v (variadic) treated as input; a procedure
    // without a mode array defaults to i in the query.
    if (mode == "i" || mode == "v")
      d.param.direction = ParamDirection::kInput;
    else if (mode == "o")
      d.param.direction = ParamDirection::kOutput;
    else if (mode == "b")
      d.param.direction = ParamDirection::kInputOutput;
    else
      continue;  // TABLE columns are not call parameters
    // Type category N maps to a number and D to a date-time, and any other category is sent as
    // text; sizes are fixed because the query reads no length.
    if (category == "N") {
      d.param.kind = Value::Kind::kNumber;
      d.param.sqlType = SQL_NUMERIC;
      d.param.size = 38;
    } else if (category == "D") {
      d.param.kind = Value::Kind::kDateTime;
      d.param.sqlType = SQL_TYPE_TIMESTAMP;
      d.param.size = 19;
    } else {
      d.param.kind = Value::Kind::kText;
      d.param.sqlType = SQL_WVARCHAR;
      d.param.size = 4000;
    }
    out.push_back(std::move(d));
  }
  return found;
}

}  // namespace

void StoredProc::Prepare(std::string_view name) {
  // State is reset first, so a Prepare that throws leaves the object unprepared with no
  // parameters.
  prepared_ = false;
  params_.clear();
  values_.clear();
  name_ = std::string(name);
  if (!ValidName(name)) throw Error("Invalid stored procedure name: \"" + name_ + "\"", "42000");
  auto lock = conn_->Lock();
  Connection::Impl& d = conn_->impl();
  d.RequireConnected();
  const std::size_t dot = name.rfind('.');
  // Splits at the last dot: "PKG.P_X" gives owner PKG and proc P_X, and a bare name gives an empty
  // owner.
  const std::string owner = dot == std::string_view::npos ? std::string() : std::string(name.substr(0, dot));
  const std::string proc = std::string(dot == std::string_view::npos ? name : name.substr(dot + 1));
  std::vector<Described> described;
  bool exists = false;
  if (d.dialect == Dialect::kPostgres) {
    // Packages are schemas; unpackaged procedures live in the ERP user's schema (else public).
    const std::string schema = owner.empty() ? d.currentSchema : text::ToLowerAscii(owner);
    // Names are lower-cased for the catalogue lookup; for a bare name, public is tried when the
    // current schema has no such procedure.
    exists = DescribePostgres(d.dbc, schema, text::ToLowerAscii(proc), described);
    if (!exists && owner.empty()) exists = DescribePostgres(d.dbc, "public", text::ToLowerAscii(proc), described);
    // The call text keeps upper case, which the server folds to lower case for unquoted names.
    callName_ = owner.empty() ? text::ToUpperAscii(proc) : text::ToUpperAscii(owner) + "." + text::ToUpperAscii(proc);
  } else {
    // Oracle: a packaged procedure is described as PACKAGE.PROCEDURE; some drivers report the
    // package as the catalog instead, so that is tried next.
    const std::string full = text::ToUpperAscii(name);
    // Catalog and schema go as NULL, with the full dotted name as the procedure name.
    described = Describe(d.dbc, nullptr, nullptr, full);
    if (described.empty() && !owner.empty()) {
      const std::string pkg = text::ToUpperAscii(owner);
      described = Describe(d.dbc, &pkg, nullptr, text::ToUpperAscii(proc));
    }
    callName_ = full;
  }
  // Oracle: a procedure without parameters is described by no rows; confirm it exists.
  if (d.dialect != Dialect::kPostgres) {
    // Under PostgreSQL, exists already came from DescribePostgres, which also finds procedures
    // without parameters.
    exists = !described.empty();
    if (!exists) {
      odbc::Statement st(d.dbc, &d.watch);
      auto wp = odbc::ToWide(text::ToUpperAscii(name));
      // Any row from SQLProcedures counts as existing; a failing catalogue call leaves exists
      // false and leads to the not-found error.
      if (odbc::Ok(SQLProceduresW(st.Get(), nullptr, 0, nullptr, 0, wp.data(), static_cast<SQLSMALLINT>(wp.size()))))
        exists = odbc::Ok(SQLFetch(st.Get()));
    }
  }
  if (!exists) throw Error("Stored procedure " + text::ToUpperAscii(name) + " not found in the database", "42883");
  for (auto& x : described) params_.push_back(std::move(x.param));
  // Each position starts as null, so positions never set are sent as null.
  values_.assign(params_.size(), Value());
  prepared_ = true;
}

void StoredProc::CheckPosition(std::size_t position) const {
  if (!prepared_) throw Error("Stored procedure not prepared");
  // Positions are zero-based: with 3 parameters, position 3 throws.
  if (position >= params_.size())
    throw Error("Parameter index " + std::to_string(position) + " out of bounds: " + text::ToUpperAscii(name_) +
                " has " + std::to_string(params_.size()) + " parameters");
}

const ProcParam& StoredProc::param(std::size_t position) const {
  CheckPosition(position);
  return params_[position];
}

void StoredProc::Set(std::size_t position, Value v) {
  CheckPosition(position);
  values_[position] = std::move(v);
}

const Value& StoredProc::Get(std::size_t position) const {
  CheckPosition(position);
  return values_[position];
}

// Keeps the description and resets only the values to null.
void StoredProc::ClearValues() { values_.assign(params_.size(), Value()); }

void StoredProc::Execute() {
  if (!prepared_) throw Error("Stored procedure not prepared");
  auto lock = conn_->Lock();
  Connection::Impl& d = conn_->impl();
  d.RequireConnected();
  const bool pg = d.dialect == Dialect::kPostgres;
  // Recorded before binding, with the values as set and output positions shown as out.
  if (recording::Active()) recording::RecordCall(name_, params_, values_);
  std::string call = pg ? "CALL " : "{CALL ";
  call += callName_;
  call += "(";
  // One marker per described parameter: 3 parameters give "CALL P(?,?,?)" under PostgreSQL and
  // "{CALL P(?,?,?)}", the ODBC escape form, otherwise.
  for (std::size_t i = 0; i < params_.size(); ++i) call += i ? ",?" : "?";
  call += pg ? ")" : ")}";
  // d.Text rewrites the call for the connection's dialect, and sentText_ keeps the text actually
  // sent.
  sentText_ = d.Text(call, Sql::kOracle);

  odbc::Statement st(d.dbc, &d.watch);
  // Per-parameter storage; output buffers are sized from the description.
  struct Buffer {
    odbc::ParamBuffer in;
    std::vector<SQLWCHAR> wideOut;
    char numberOut[160];
    SQL_TIMESTAMP_STRUCT tsOut;
    SQLLEN ind = 0;
  };
  // Sized once before binding so no buffer moves: the driver holds pointers into them until the
  // outputs have been read.
  std::vector<Buffer> buffers(params_.size());
  for (std::size_t i = 0; i < params_.size(); ++i) {
    const ProcParam& p = params_[i];
    const Value& v = values_[i];
    Buffer& b = buffers[i];
    const auto index = static_cast<SQLUSMALLINT>(i + 1);
    if (p.direction == ParamDirection::kInput) {
      // Input-only positions use the shared input binder, with storage in b.in for the rest of the
      // call.
      odbc::BindInput(st.Get(), index, v, pg, b.in);
      continue;
    }
    const SQLSMALLINT io = p.direction == ParamDirection::kOutput ? SQL_PARAM_OUTPUT : SQL_PARAM_INPUT_OUTPUT;
    // Pure outputs start as null; under PostgreSQL an empty text value is also sent as null.
    const bool sendNull =
        p.direction == ParamDirection::kOutput || v.isNull() || (pg && v.isText() && v.text().empty());
    SQLRETURN rc;
    if (p.kind == Value::Kind::kNumber) {
      std::string text;
      // A number position takes the value's numeric text, text as given, or the device rendering
      // of any other kind.
      if (!sendNull) text = v.isNumber() ? v.number() : (v.isText() ? v.text() : RenderForDevice(v));
      // The 160-byte buffer holds at most 159 characters plus the terminator.
      if (text.size() >= sizeof b.numberOut) throw Error("Number too long for parameter " + std::to_string(i));
      std::copy(text.begin(), text.end(), b.numberOut);
      b.numberOut[text.size()] = '\0';
      b.ind = sendNull ? SQL_NULL_DATA : static_cast<SQLLEN>(text.size());
      // A described size of 0 falls back to precision 38.
      const SQLULEN precision = p.size ? p.size : 38;
      rc = SQLBindParameter(st.Get(), index, io, SQL_C_CHAR, static_cast<SQLSMALLINT>(p.sqlType), precision,
                            static_cast<SQLSMALLINT>(p.decimalDigits), b.numberOut, sizeof b.numberOut, &b.ind);
    } else if (p.kind == Value::Kind::kDateTime) {
      // A value that is not a date at a date position is sent as null.
      b.tsOut = v.isDatetime() ? odbc::ToTimestamp(v.datetime()) : SQL_TIMESTAMP_STRUCT{};
      b.ind = (sendNull || !v.isDatetime()) ? SQL_NULL_DATA : static_cast<SQLLEN>(sizeof b.tsOut);
      rc = SQLBindParameter(st.Get(), index, io, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, &b.tsOut,
                            sizeof b.tsOut, &b.ind);
    } else {
      std::basic_string<SQLWCHAR> in;
      if (!sendNull) in = odbc::ToWide(v.isText() ? v.text() : RenderForDevice(v));
      // The width is the largest of the described size, 4000 and the input length, capped at 32767
      // unless the input is longer. For example, size 10 with 5 input characters gives 4000; size
      // 100000 with 5 characters gives 32767.
      std::size_t chars = std::max<std::size_t>({p.size, 4000, in.size()});
      if (chars > 32767) chars = std::max<std::size_t>(32767, in.size());
      // One extra zero for the terminator; the buffer length passed to the driver is in bytes.
      b.wideOut.assign(chars + 1, 0);
      std::copy(in.begin(), in.end(), b.wideOut.begin());
      b.ind = sendNull ? SQL_NULL_DATA : static_cast<SQLLEN>(in.size() * sizeof(SQLWCHAR));
      // A described type of 0 is sent as wide varchar.
      const SQLSMALLINT sqlType = p.sqlType == 0 ? SQL_WVARCHAR : static_cast<SQLSMALLINT>(p.sqlType);
      rc = SQLBindParameter(st.Get(), index, io, SQL_C_WCHAR, sqlType, chars, 0, b.wideOut.data(),
                            static_cast<SQLLEN>(b.wideOut.size() * sizeof(SQLWCHAR)), &b.ind);
    }
    odbc::Check(rc, SQL_HANDLE_STMT, st.Get(), "Cannot bind parameter " + std::to_string(i) + ": ");
  }

  auto wide = odbc::ToWide(sentText_);
  synclog::HandOverCallLines();
  SQLRETURN rc = SQLExecDirectW(st.Get(), wide.data(), static_cast<SQLINTEGER>(wide.size()));
  odbc::Check(rc, SQL_HANDLE_STMT, st.Get());
  // Some drivers deliver output parameters only after every result set has been consumed.
  while (SQLMoreResults(st.Get()) == SQL_SUCCESS) {
  }

  for (std::size_t i = 0; i < params_.size(); ++i) {
    const ProcParam& p = params_[i];
    if (p.direction == ParamDirection::kInput) continue;
    Buffer& b = buffers[i];
    // After execution the driver has rewritten the indicator with the output's length or with
    // null.
    if (b.ind == SQL_NULL_DATA) {
      values_[i] = Value();
    } else if (p.kind == Value::Kind::kNumber) {
      // An output buffer cannot be read again in pieces: a number longer than it fails the call.
      if (b.ind == SQL_NO_TOTAL || b.ind >= static_cast<SQLLEN>(sizeof b.numberOut))
        throw Error("Number too long for output parameter " + std::to_string(i), "22003");
      // strnlen stops at the terminator or at the end of the buffer, whichever comes first.
      values_[i] = odbc::NumberFromText(std::string_view(b.numberOut, strnlen(b.numberOut, sizeof b.numberOut)));
    } else if (p.kind == Value::Kind::kDateTime) {
      values_[i] = odbc::FromTimestamp(b.tsOut);
    } else {
      // SQL_NO_TOTAL, meaning the length is unknown, takes the whole buffer; a reported length
      // beyond the buffer is cut to it, so a longer text comes back truncated.
      std::size_t chars =
          b.ind == SQL_NO_TOTAL ? b.wideOut.size() - 1 : static_cast<std::size_t>(b.ind) / sizeof(SQLWCHAR);
      if (chars > b.wideOut.size() - 1) chars = b.wideOut.size() - 1;
      values_[i] = Value::Text(odbc::ToUtf8(b.wideOut.data(), chars));
    }
  }
}

}  // namespace db
