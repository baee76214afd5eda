#pragma once
// db::Connection: one ODBC connection to the ERP database (the main connection of start-up and one
// per client session).
//
// Connecting (Connect(database, user, password, options)):
//   * database contains '=': it is a complete ODBC connection string (the stand-in ERP uses
//     "Driver={PostgreSQL Unicode};Server=...;Port=...;Database=...;Uid=...;Pwd=...;"); user and
//     password, when not empty, are added as UID/PWD unless the string already has them.
//   * otherwise it is an Oracle net service name, reached through the Oracle ODBC driver named by
//     options.oracleDriver. Before connecting, NLS_LANG is set to the Brazilian language/territory
//     (options.nlsLang) and TNS_ADMIN to options.tnsAdmin (default: the executable's folder). When
//     the driver is not installed the error says so and names the setting.
//
// Dialect: detected from the driver after connecting. For Dialect::kPostgres every statement and
// procedure call passes db::TranslateOracleToPostgres (db/translator) once; Oracle (and any other
// database) receives every statement byte for byte. Trusted internal code (fixtures, scripts) can
// send native SQL with Sql::kNative.
//
// Transactions: autocommit is on after connecting. Begin() switches it off until Commit() or
// Rollback(), which switch it back on.
//
// Threads: a Connection may be used from any thread, one call at a time per connection (each call
// locks the connection; the calls of one session run serially). Different connections run in
// parallel. The ODBC environment is shared by the whole process and set up once.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace db {

enum class Dialect { kUnknown, kOracle, kPostgres };

// How a statement text is sent.
enum class Sql {
  kOracle,  // the application's Oracle SQL: translated for the stand-in, byte for byte to Oracle
  kNative,  // trusted text in the connected database's own dialect: never translated
};

struct ConnectOptions {
  // Name of the Oracle ODBC driver as registered in odbcinst.ini (used for net service names). No
  // default here: the process passes its setting, whose default is config::kDefaultOracleDriver.
  std::string oracleDriver;
  // Name of the setting that holds oracleDriver, quoted in the "driver not installed" error.
  std::string oracleDriverSetting = "OracleDriver";
  // NLS_LANG set before an Oracle connection (language and territory Brazilian; text as UTF-8).
  std::string nlsLang = "BRAZILIAN PORTUGUESE_BRAZIL.AL32UTF8";
  // TNS_ADMIN set before an Oracle connection; empty means the executable's folder.
  std::string tnsAdmin;
  // Seconds to wait for the login; 0 = the driver's default.
  int loginTimeoutSeconds = 15;
  // Seconds a statement may run before the driver cancels it (a row lock held elsewhere, a runaway
  // query); 0 = no limit.
  unsigned statementTimeoutSeconds = 0;
};

class Connection {
 public:
  Connection();
  ~Connection();  // disconnects (rolling back an open transaction)
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Connects (disconnecting first when connected). Throws db::Error with the driver's message and
  // SQLSTATE; the message starts with "Cannot connect to the database: ".
  void Connect(const std::string& database, const std::string& user, const std::string& password,
               const ConnectOptions& options = {});
  // Closes the connection; an open transaction is rolled back. Harmless when not connected.
  void Disconnect();
  bool connected() const;
  // True when the connection still reaches the database: a round trip with the cheapest statement
  // of the dialect. False when the server went away (restart, killed session, network).
  bool Ping();
  // Cancels the statements this connection is running; their calls fail with the database's error.
  // Safe from any thread while another uses the connection.
  void CancelRunning();
  // True when the driver already knows the server is gone (from the last statement's outcome, without
  // a round trip), or when not connected.
  bool Lost();
  // Statements of this connection that are still open (running, or a cursor not yet closed).
  std::size_t openStatements() const;

  // Exchanges the two objects' connections: handle, transaction, dialect, parameters, statement
  // watch. A pool lends its connections this way to the Connection object a session's queries are
  // bound to. Neither connection may be in use by another thread meanwhile.
  void Swap(Connection& other) noexcept { impl_.swap(other.impl_); }

  Dialect dialect() const;
  // The DBMS name reported by the driver ("PostgreSQL", "Oracle").
  const std::string& dbmsName() const;

  void Begin();
  void Commit();
  void Rollback();
  bool inTransaction() const;

  // Runs one statement that returns no rows (DDL, DML, blocks). Returns the affected row count
  // (-1 when the driver does not know it).
  std::int64_t Execute(std::string_view sql, Sql mode = Sql::kOracle);
  // Native statements for trusted code: shorthand for Execute(sql, Sql::kNative).
  std::int64_t ExecuteNative(std::string_view sql) { return Execute(sql, Sql::kNative); }

  // The text that would be sent to the database for sql in this mode (translation applied).
  std::string PrepareText(std::string_view sql, Sql mode = Sql::kOracle) const;

  // Internals shared with Query and StoredProc.
  struct Impl;
  Impl& impl() { return *impl_; }
  std::unique_lock<std::mutex> Lock();

 private:
  std::unique_ptr<Impl> impl_;
};

// Builds the ODBC connection string Connect() uses for these values (exposed for tests and logs).
// The password is included: do not log the result.
std::string BuildConnectionString(const std::string& database, const std::string& user, const std::string& password,
                                  const ConnectOptions& options);

}  // namespace db
