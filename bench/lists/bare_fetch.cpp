// The floor of a page's fetch: runs one statement through an ODBC driver again and again and fetches
// its rows the way a data-access layer could at best (prepared once and then only executed, as the
// layer keeps a query it runs again; every column bound, 64-row arrays, text as UTF-16 as the layer
// asks for it, nothing converted further), and prints the calls per second.
//
//   bare_fetch <connection string> <statement file> <seconds>
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what, SQLSMALLINT type, SQLHANDLE handle) {
  SQLCHAR state[6] = {}, message[512] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
  std::fprintf(stderr, "%s: %s %s\n", what, state, message);
  std::exit(1);
}

bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

constexpr SQLULEN kRows = 64;

// Runs the prepared statement and fetches every row; returns the number of rows.
std::size_t FetchAll(SQLHSTMT st) {
  if (!Ok(SQLExecute(st))) Fail("statement", SQL_HANDLE_STMT, st);
  SQLSMALLINT columns = 0;
  SQLNumResultCols(st, &columns);
  std::vector<std::unique_ptr<char[]>> data(static_cast<std::size_t>(columns));
  std::vector<std::vector<SQLLEN>> indicators(static_cast<std::size_t>(columns), std::vector<SQLLEN>(kRows));
  SQLULEN fetched = 0;
  SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRows), 0);
  SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
    constexpr SQLLEN kWidth = 1026;  // 512 UTF-16 characters and the terminator
    data[c - 1] = std::make_unique<char[]>(kWidth * kRows);
    SQLBindCol(st, c, SQL_C_WCHAR, data[c - 1].get(), kWidth, indicators[c - 1].data());
  }
  std::size_t rows = 0;
  for (;;) {
    const SQLRETURN rc = SQLFetch(st);
    if (rc == SQL_NO_DATA) break;
    if (!Ok(rc)) Fail("fetch", SQL_HANDLE_STMT, st);
    rows += fetched;
  }
  SQLFreeStmt(st, SQL_CLOSE);
  SQLFreeStmt(st, SQL_UNBIND);
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bare_fetch <connection string> <statement file> <seconds>\n");
    return 2;
  }
  std::stringstream text;
  text << std::ifstream(argv[2]).rdbuf();
  std::string sql = text.str();
  while (!sql.empty() && (sql.back() == '\n' || sql.back() == ';' || sql.back() == ' ')) sql.pop_back();
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  if (!Ok(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(argv[1]), SQL_NTS, nullptr, 0, nullptr,
                           SQL_DRIVER_NOPROMPT)))
    Fail("connect", SQL_HANDLE_DBC, dbc);
  SQLHSTMT st = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
  if (!Ok(SQLPrepare(st, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))) Fail("prepare", SQL_HANDLE_STMT, st);
  FetchAll(st);  // warm
  const auto seconds = std::chrono::duration<double>(std::atof(argv[3]));
  const auto start = std::chrono::steady_clock::now();
  std::size_t calls = 0;
  while (std::chrono::steady_clock::now() - start < seconds) {
    FetchAll(st);
    ++calls;
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.2f\n", calls / elapsed);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
}
