/*
 * Opens, checks and closes one ODBC connection and runs single statements on it. Connect stores
 * the parameters in Impl and ConnectLocked does the work: it builds the connection string,
 * connects, detects the dialect from what the driver reports and, for PostgreSQL, reads the
 * current schema. Calls that use the handle lock the connection's mutex through Lock(), and
 * RequireConnected reconnects from the stored parameters after a failed attempt. Begin switches
 * autocommit off, and EndTransaction, shared by Commit and Rollback, switches it back on.
 */
#include "db/connection.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "db/odbc_util.h"
#include "db/statement_recorder.h"
#include "db/translator/translator.h"
#include "log/monthly_log.h"
#include "metrics/counters.h"
#include "text/ascii.h"

namespace db {

namespace {

// True when the connection string has the key (case-insensitive, at the start or after ';').
bool HasKey(std::string_view conn, std::string_view key) {
  const std::string lc = text::ToLowerAscii(conn);
  const std::string lk = text::ToLowerAscii(key) + "=";
  // Every occurrence is tried: "xuid=" does not count, but "Driver={x}; uid=a" does, because
  // blanks before the key are skipped back to the ';'.
  for (std::size_t pos = lc.find(lk); pos != std::string::npos; pos = lc.find(lk, pos + 1)) {
    std::size_t b = pos;
    while (b > 0 && lc[b - 1] == ' ') --b;
    if (b == 0 || lc[b - 1] == ';') return true;
  }
  return false;
}

// A connection-string attribute value, braced when it holds characters with meaning there.
std::string AttrValue(std::string_view v) {
  // Braces are needed for a value with a blank at either end or any of ; { } =. Inside braces each
  // '}' is doubled, so "p;x}" becomes "{p;x}}}".
  bool needs = v.empty() ? false : (v.front() == ' ' || v.back() == ' ');
  for (char c : v)
    if (c == ';' || c == '{' || c == '}' || c == '=') needs = true;
  if (!needs) return std::string(v);
  std::string out = "{";
  for (char c : v) {
    out.push_back(c);
    if (c == '}') out.push_back('}');
  }
  out.push_back('}');
  return out;
}

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the returned length bounds the string. A failure gives
  // ".", and a file directly under the root gives "/".
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

// Installed ODBC driver names (odbcinst.ini sections).
bool DriverInstalled(const std::string& name) {
  SQLHENV env = odbc::Environment();
  static std::mutex driversMutex;  // SQLDrivers iterates state kept in the environment
  std::lock_guard<std::mutex> lock(driversMutex);
  const std::string wanted = text::ToLowerAscii(name);
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  bool found = false;
  for (;;) {
    SQLWCHAR desc[512];
    SQLWCHAR attrs[2048];
    SQLSMALLINT descLen = 0, attrsLen = 0;
    // Enumeration runs until the call stops succeeding; names are compared ignoring ASCII case.
    SQLRETURN rc = SQLDriversW(env, direction, desc, 512, &descLen, attrs, 2048, &attrsLen);
    if (!odbc::Ok(rc)) break;
    direction = SQL_FETCH_NEXT;
    std::size_t n = static_cast<std::size_t>(descLen);
    // The reported length can exceed what fit in the 512-character buffer, so it is clamped to the
    // characters kept.
    if (n > 511) n = 511;
    if (text::ToLowerAscii(odbc::ToUtf8(desc, n)) == wanted) found = true;  // keep iterating to reset the cursor
  }
  return found;
}

std::mutex& EnvVarMutex() {
  // setenv changes the whole process, and separate connections may connect from several threads at
  // once, so the NLS_LANG and TNS_ADMIN updates are serialised under this mutex.
  static std::mutex m;
  return m;
}

}  // namespace

std::string BuildConnectionString(const std::string& database, const std::string& user, const std::string& password,
                                  const ConnectOptions& options) {
  std::string conn;
  // A '=' marks a full connection string. A missing final ';' is added first so appended pairs
  // stay separate, and user or password is appended only when every alias is absent, so
  // "Driver={x};Uid=a" with user "b" keeps "a".
  if (database.find('=') != std::string::npos) {
    conn = database;
    if (!conn.empty() && conn.back() != ';') conn.push_back(';');
    if (!user.empty() && !HasKey(conn, "UID") && !HasKey(conn, "USER") && !HasKey(conn, "USERNAME"))
      conn += "UID=" + AttrValue(user) + ";";
    if (!password.empty() && !HasKey(conn, "PWD") && !HasKey(conn, "PASSWORD"))
      conn += "PWD=" + AttrValue(password) + ";";
    return conn;
  }
  // For a net service name, "ORCL" with user "u" gives "DRIVER={driver};DBQ=ORCL;UID=u;".
  conn = "DRIVER={" + options.oracleDriver + "};DBQ=" + AttrValue(database) + ";";
  if (!user.empty()) conn += "UID=" + AttrValue(user) + ";";
  if (!password.empty()) conn += "PWD=" + AttrValue(password) + ";";
  return conn;
}

std::string Connection::Impl::Text(std::string_view sql, Sql mode) const {
  // Only Oracle-mode text on a PostgreSQL connection is translated; any other pair is sent
  // unchanged.
  if (mode == Sql::kOracle && dialect == Dialect::kPostgres) return TranslateOracleToPostgres(sql);
  return std::string(sql);
}

void Connection::Impl::RequireConnected() {
  if (connected) return;
  // A Connect whose ConnectLocked threw leaves hasParams set and connected false, so the next call
  // retries with the stored parameters. After Disconnect this throws instead.
  if (!hasParams) throw Error("Not connected to the database", "08003");
  ConnectLocked();
}

Connection::Connection() : impl_(std::make_unique<Impl>()) {}

Connection::~Connection() {
  try {
    // Exceptions are swallowed because a destructor must not throw.
    Disconnect();
  } catch (...) {
  }
}

std::unique_lock<std::mutex> Connection::Lock() { return std::unique_lock<std::mutex>(impl_->mutex); }

void Connection::Connect(const std::string& database, const std::string& user, const std::string& password,
                         const ConnectOptions& options) {
  // Disconnect takes the lock itself and clears hasParams, so it runs before this call locks, and
  // the parameters are set after it.
  Disconnect();
  auto lock = Lock();
  Impl& d = *impl_;
  d.database = database;
  d.user = user;
  d.password = password;
  d.options = options;
  d.watch.timeoutSeconds = options.statementTimeoutSeconds;
  d.hasParams = true;
  d.ConnectLocked();
}

void Connection::Impl::ConnectLocked() {
  Impl& d = *this;
  const bool oracleName = d.database.find('=') == std::string::npos;
  if (oracleName) {
    if (d.database.empty())
      throw Error(
          "Cannot connect to the database: no database (Oracle net service name or ODBC connection string) configured",
          "08001");
    if (!DriverInstalled(d.options.oracleDriver))
      throw Error("Cannot connect to the database: the Oracle ODBC driver \"" + d.options.oracleDriver +
                      "\" is not installed (no such driver in odbcinst.ini); install Oracle's ODBC driver or change "
                      "the setting " +
                      d.options.oracleDriverSetting + " to the name of the installed driver",
                  "IM002");
    std::lock_guard<std::mutex> envLock(EnvVarMutex());
    ::setenv("NLS_LANG", d.options.nlsLang.c_str(), 1);
    const std::string tns = d.options.tnsAdmin.empty() ? ExecutableFolder() : d.options.tnsAdmin;
    ::setenv("TNS_ADMIN", tns.c_str(), 1);
  }

  SQLHENV env = odbc::Environment();
  SQLHDBC h = SQL_NULL_HDBC;
  if (!odbc::Ok(SQLAllocHandle(SQL_HANDLE_DBC, env, &h)))
    throw odbc::MakeError(SQL_HANDLE_ENV, env, "Cannot connect to the database: ");
  // Zero leaves the driver's default. The integer attribute travels in the pointer argument, as
  // ODBC expects.
  if (d.options.loginTimeoutSeconds > 0)
    SQLSetConnectAttrW(h, SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(d.options.loginTimeoutSeconds)), 0);
  auto wide = odbc::ToWide(BuildConnectionString(d.database, d.user, d.password, d.options));
  SQLWCHAR out[1024];
  SQLSMALLINT outLen = 0;
  synclog::HandOverCallLines();
  SQLRETURN rc = SQLDriverConnectW(h, nullptr, wide.data(), static_cast<SQLSMALLINT>(wide.size()), out, 1024, &outLen,
                                   SQL_DRIVER_NOPROMPT);
  if (!odbc::Ok(rc)) {
    // The error is read from the handle's diagnostics before the handle is freed.
    Error e = odbc::MakeError(SQL_HANDLE_DBC, h, "Cannot connect to the database: ");
    SQLFreeHandle(SQL_HANDLE_DBC, h);
    throw e;
  }
  d.dbc = h;
  d.connected = true;
  // The count is raised only once connected, and Disconnect lowers it under the same condition.
  metrics::CountDatabaseConnection(1);
  d.inTransaction = false;

  SQLWCHAR name[256];
  SQLSMALLINT nameLen = 0;
  if (odbc::Ok(SQLGetInfoW(h, SQL_DBMS_NAME, name, sizeof name, &nameLen)))
    d.dbmsName = odbc::ToUtf8(name, static_cast<std::size_t>(nameLen) / sizeof(SQLWCHAR));
  const std::string lname = text::ToLowerAscii(d.dbmsName);
  // The DBMS name is tried first. The driver name is consulted only when the DBMS name names
  // neither database: one containing "psqlodbc" or "sqora" decides, and anything else gives
  // kUnknown.
  if (lname.find("postgres") != std::string::npos) {
    d.dialect = Dialect::kPostgres;
  } else if (lname.find("oracle") != std::string::npos) {
    d.dialect = Dialect::kOracle;
  } else {
    SQLWCHAR drv[256];
    SQLSMALLINT drvLen = 0;
    std::string driver;
    if (odbc::Ok(SQLGetInfoW(h, SQL_DRIVER_NAME, drv, sizeof drv, &drvLen)))
      driver = text::ToLowerAscii(odbc::ToUtf8(drv, static_cast<std::size_t>(drvLen) / sizeof(SQLWCHAR)));
    if (driver.find("psqlodbc") != std::string::npos)
      d.dialect = Dialect::kPostgres;
    else if (driver.find("sqora") != std::string::npos)
      d.dialect = Dialect::kOracle;
    else
      d.dialect = Dialect::kUnknown;
  }

  if (d.dialect == Dialect::kPostgres) {
    // Schema of unpackaged procedures: the first schema of the search path ("$user" = the ERP user).
    odbc::Statement st(h);
    auto q = odbc::ToWide("SELECT current_schema()");
    if (odbc::Ok(SQLExecDirectW(st.Get(), q.data(), static_cast<SQLINTEGER>(q.size()))) &&
        odbc::Ok(SQLFetch(st.Get()))) {
      SQLWCHAR buf[256];
      SQLLEN ind = 0;
      // ind is a byte count. A NULL or empty result, or any failed step, leaves currentSchema
      // empty.
      if (odbc::Ok(SQLGetData(st.Get(), 1, SQL_C_WCHAR, buf, sizeof buf, &ind)) && ind > 0)
        d.currentSchema = odbc::ToUtf8(buf, static_cast<std::size_t>(ind) / sizeof(SQLWCHAR));
    }
  }
}

void Connection::Disconnect() {
  auto lock = Lock();
  Impl& d = *impl_;
  // hasParams is cleared first, so RequireConnected stops reconnecting even when no handle was
  // ever allocated.
  d.hasParams = false;
  if (d.dbc == SQL_NULL_HDBC) return;
  d.statements.Clear();  // its handles go with the connection's
  if (d.connected) {
    // An open transaction is rolled back before the handle goes. Only a connected handle is
    // disconnected and uncounted.
    if (d.inTransaction) SQLEndTran(SQL_HANDLE_DBC, d.dbc, SQL_ROLLBACK);
    SQLDisconnect(d.dbc);
    metrics::CountDatabaseConnection(-1);
  }
  SQLFreeHandle(SQL_HANDLE_DBC, d.dbc);
  d.dbc = SQL_NULL_HDBC;
  d.connected = false;
  d.inTransaction = false;
  d.dialect = Dialect::kUnknown;
  d.dbmsName.clear();
  d.currentSchema.clear();
}

bool Connection::connected() const { return impl_->connected; }

void Connection::CancelRunning() { impl_->watch.CancelAll(); }

bool Connection::Lost() {
  if (!connected()) return true;
  auto lock = Lock();
  // dead starts as true, so a failed attribute read also reports the connection as lost.
  SQLUINTEGER dead = SQL_CD_TRUE;
  if (!odbc::Ok(SQLGetConnectAttrW(impl_->dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))) return true;
  return dead != SQL_CD_FALSE;
}

std::size_t Connection::openStatements() const { return impl_->watch.open(); }

bool Connection::Ping() {
  if (!connected()) return false;
  try {
    // Execute locks the connection itself, so Ping takes the lock only after Execute returns.
    // Oracle needs FROM DUAL for a one-row select.
    Execute(dialect() == Dialect::kOracle ? "SELECT 1 FROM DUAL" : "SELECT 1", Sql::kNative);
    return true;
  } catch (const Error&) {
  }
  // The statement can also fail on a live connection (a transaction the database already aborted):
  // the driver knows whether it lost the server.
  auto lock = Lock();
  SQLUINTEGER dead = SQL_CD_TRUE;
  if (!odbc::Ok(SQLGetConnectAttrW(impl_->dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))) return false;
  return dead == SQL_CD_FALSE;
}
Dialect Connection::dialect() const { return impl_->dialect; }
const std::string& Connection::dbmsName() const { return impl_->dbmsName; }
bool Connection::inTransaction() const { return impl_->inTransaction; }

void Connection::Begin() {
  auto lock = Lock();
  Impl& d = *impl_;
  d.RequireConnected();
  // A nested Begin is refused. If switching autocommit off fails, Check throws and inTransaction
  // stays false.
  if (d.inTransaction) throw Error("A transaction is already active on this connection", "25001");
  odbc::Check(SQLSetConnectAttrW(d.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_HANDLE_DBC, d.dbc);
  d.inTransaction = true;
}

namespace {
void EndTransaction(Connection::Impl& d, SQLSMALLINT how) {
  // Commit and Rollback therefore do nothing when no transaction is open.
  if (!d.inTransaction || !d.connected) return;  // nothing open (a lost connection has no transaction)
  synclog::HandOverCallLines();
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, d.dbc, how);
  Error failure("");
  const bool failed = !odbc::Ok(rc);
  // The diagnostics are captured before SQLSetConnectAttrW, which would replace them on the same
  // handle. The transaction flag and autocommit are restored even on failure, and then the error
  // is thrown.
  if (failed) failure = odbc::MakeError(SQL_HANDLE_DBC, d.dbc);
  d.inTransaction = false;
  SQLSetConnectAttrW(d.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  if (failed) throw failure;
}
}  // namespace

void Connection::Commit() {
  auto lock = Lock();
  EndTransaction(*impl_, SQL_COMMIT);
}

void Connection::Rollback() {
  auto lock = Lock();
  EndTransaction(*impl_, SQL_ROLLBACK);
}

std::string Connection::PrepareText(std::string_view sql, Sql mode) const { return impl_->Text(sql, mode); }

std::int64_t Connection::Execute(std::string_view sql, Sql mode) {
  auto lock = Lock();
  Impl& d = *impl_;
  d.RequireConnected();
  // The statement is recorded as the caller wrote it, before translation.
  recording::OnStatement(sql, {}, mode);
  const std::string text = d.Text(sql, mode);
  // The statement gets the watch that CancelRunning cancels and openStatements counts, and that
  // carries the timeout Connect set.
  odbc::Statement st(d.dbc, &d.watch);
  auto wide = odbc::ToWide(text);
  synclog::HandOverCallLines();
  SQLRETURN rc = SQLExecDirectW(st.Get(), wide.data(), static_cast<SQLINTEGER>(wide.size()));
  odbc::Check(rc, SQL_HANDLE_STMT, st.Get());
  SQLLEN rows = -1;
  // SQL_NO_DATA, as from a searched UPDATE or DELETE that matched no rows, gives 0. A failed
  // SQLRowCount leaves -1.
  if (rc != SQL_NO_DATA)
    SQLRowCount(st.Get(), &rows);
  else
    rows = 0;
  return rows;
}

}  // namespace db
