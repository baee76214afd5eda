// Fetches a 500-row, 15-column result through the data-access layer (db::Query, every value rendered
// to device text) and through a bare ODBC loop of the same statement (SQLExecDirectW, SQLFetch,
// SQLGetData per column with the same C types the layer uses: text as SQL_C_WCHAR, numbers as
// SQL_C_CHAR, dates as SQL_C_TYPE_TIMESTAMP), and reports the median time of each and their ratio.
//
// Needs the stand-in cluster: scripts/erp-cluster.sh start && source .state/erp/env, then
//   build/bench/db/db_fetch_bench [iterations]
// It creates and drops its own database.
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "db/db.h"
#include "db/odbc_util.h"

namespace {

using bench::Median;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) {
    std::fprintf(
        stderr, "%s is not set: start the stand-in ERP (scripts/erp-cluster.sh start) and source its env file\n", name);
    std::exit(2);
  }
  return v;
}

std::string ConnString(const std::string& database) {
  return "Driver={PostgreSQL Unicode};Server=" + Env("SYNC_ERP_HOST") + ";Port=" + Env("SYNC_ERP_PORT") +
         ";Database=" + database + ";Uid=" + Env("SYNC_ERP_USER") + ";Pwd=" + Env("SYNC_ERP_PASSWORD") + ";";
}

// The 15 columns cover the three kinds BareFetch tells apart: text, numbers and dates.
const char* kStatement =
    "SELECT ID, CD_PRODUTO, NO_PRODUTO, DS_GRUPO, QTD_ESTOQUE, VL_VENDA, VL_CUSTO, DT_CADASTRO, DT_ALTERACAO, "
    "AO_ATIVO, UNIDADE, PESO, OBSERVACAO, DT_VALIDADE, CD_BARRA FROM BENCH_PRODUTO ORDER BY ID";

// Bare loop: returns the number of cells read (to keep the work observable).
std::size_t BareFetch(SQLHDBC dbc) {
  SQLHSTMT st;
  // Describes every column once before fetching, so the per-row loop only switches on a stored
  // type.
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
  auto sql = db::odbc::ToWide(kStatement);
  if (!db::odbc::Ok(SQLExecDirectW(st, sql.data(), static_cast<SQLINTEGER>(sql.size())))) {
    std::fprintf(stderr, "bare statement failed\n");
    std::exit(1);
  }
  SQLSMALLINT ncols = 0;
  SQLNumResultCols(st, &ncols);
  std::vector<SQLSMALLINT> types(static_cast<std::size_t>(ncols));
  for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(ncols); ++c) {
    SQLWCHAR name[128];
    SQLSMALLINT len, type, digits, nullable;
    SQLULEN size;
    SQLDescribeColW(st, c, name, 128, &len, &type, &size, &digits, &nullable);
    types[c - 1] = type;
  }
  std::size_t cells = 0, bytes = 0;
  SQLWCHAR wbuf[1024];
  char cbuf[160];
  SQL_TIMESTAMP_STRUCT ts;
  SQLLEN ind;
  // Stops at the first result other than SQL_SUCCESS, which ends the loop at SQL_NO_DATA after the
  // last row.
  while (SQLFetch(st) == SQL_SUCCESS) {
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(ncols); ++c) {
      switch (db::odbc::KindOfSqlType(types[c - 1])) {
        case db::Value::Kind::kNumber:
          // The buffers have fixed sizes: 160 chars for numbers, and 1024 wide characters for
          // text, passed in bytes through sizeof.
          SQLGetData(st, c, SQL_C_CHAR, cbuf, sizeof cbuf, &ind);
          break;
        case db::Value::Kind::kDateTime:
          SQLGetData(st, c, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
          break;
        default:
          SQLGetData(st, c, SQL_C_WCHAR, wbuf, sizeof wbuf, &ind);
      }
      // NULL cells report a negative indicator (SQL_NULL_DATA) and add no bytes, but every cell
      // still counts.
      if (ind > 0) bytes += static_cast<std::size_t>(ind);
      ++cells;
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  // Adding the low bit of bytes makes the result depend on the data read. With 500 x 15 cells it
  // is 7500 or 7501.
  return cells + (bytes & 1);
}

// Through the layer, every value rendered as device text.
std::size_t LayerFetch(db::Connection& conn, std::string& out) {
  db::Query q(conn);
  q.Open(kStatement);
  out.clear();
  // Each value is followed by a tab, so out holds one fetch's device text, whose size main
  // reports.
  for (const db::Row& row : q)
    for (std::size_t c = 0; c < q.columnCount(); ++c) {
      db::AppendForDevice(row[c], out);
      out.push_back('\t');
    }
  return q.rowCount() * q.columnCount();
}

}  // namespace

int main(int argc, char** argv) {
  // Uses at least 5 iterations, and 200 by default.
  const int iterations = argc > 1 ? std::max(5, std::atoi(argv[1])) : 200;
  // The process id makes the database name unique per run, so parallel runs do not collide.
  const std::string dbname = "bench_" + std::to_string(::getpid());
  db::Connection admin;
  admin.Connect(ConnString("postgres"), "", "");
  admin.ExecuteNative("CREATE DATABASE " + dbname + " TEMPLATE " + Env("SYNC_ERP_TEMPLATE") + " STRATEGY FILE_COPY");
  int rc = 0;
  // Everything after creating the database sits in this try, so the DROP below runs even when the
  // benchmark throws. conn is declared inside, so it is gone before the drop.
  try {
    db::Connection conn;
    conn.Connect(ConnString(dbname), "", "");
    // Creates 500 rows in which every third row (g % 3 = 0) has a NULL OBSERVACAO, so both sides
    // go through the NULL path.
    conn.ExecuteNative(
        "CREATE TABLE bench_produto (id numeric(10), cd_produto varchar2(20), no_produto varchar2(100), "
        "ds_grupo varchar2(60), qtd_estoque numeric(15,3), vl_venda numeric(15,2), vl_custo numeric(15,4), "
        "dt_cadastro date, dt_alteracao date, ao_ativo varchar2(1), unidade varchar2(6), peso numeric(12,3), "
        "observacao varchar2(200), dt_validade date, cd_barra varchar2(20));"
        "INSERT INTO bench_produto SELECT g, 'P' || lpad(g::text, 6, '0'), 'Produto de demonstração número ' || g, "
        "'Grupo ' || (g % 17), g * 1.5, 10 + g * 0.25, 7.1234 + g, "
        "timestamp '2024-01-01' + g * interval '1 day', timestamp '2024-06-01 10:30:00' + g * interval '37 minutes', "
        "'S', 'UN', g / 7.0, CASE WHEN g % 3 = 0 THEN NULL ELSE 'Observação ' || g END, "
        "timestamp '2026-01-01' + g * interval '1 day', lpad((7890000000000 + g)::text, 13, '0') "
        "FROM generate_series(1, 500) g");
    SQLHDBC dbc = conn.impl().dbc;
    std::string out;
    std::size_t cells = 0;
    // Runs 20 untimed rounds of each side to warm up the server and the client before timing
    // starts.
    for (int i = 0; i < 20; ++i) {
      cells += BareFetch(dbc);
      cells += LayerFetch(conn, out);
    }
    std::vector<double> bare, layer;
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < iterations; ++i) {
      // Alternate the order so that neither side always runs on a warmed-up cache.
      for (int side = 0; side < 2; ++side) {
        // Even iterations run bare first and odd ones run the layer first: i = 0 gives bare then
        // layer, i = 1 gives layer then bare.
        const bool bareTurn = (side == 0) == (i % 2 == 0);
        auto t0 = Clock::now();
        cells += bareTurn ? BareFetch(dbc) : LayerFetch(conn, out);
        auto t1 = Clock::now();
        (bareTurn ? bare : layer).push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      }
    }
    const double b = Median(bare), l = Median(layer);
    const double bmin = *std::min_element(bare.begin(), bare.end());
    const double lmin = *std::min_element(layer.begin(), layer.end());
    std::printf("500 rows x 15 columns, %d iterations          median       best\n", iterations);
    std::printf("  bare ODBC fetch loop:                 %8.0f us %8.0f us\n", b, bmin);
    std::printf("  db::Query + RenderForDevice:          %8.0f us %8.0f us\n", l, lmin);
    std::printf("  ratio layer / bare (target <= 1.1):   %8.3f    %8.3f\n", l / b, lmin / bmin);
    // cells counts every fetch: 2 sides times (20 warm-up + iterations) calls. With 200
    // iterations, 440 fetches share the total, which gives about 7500 cells each.
    std::printf("  (%zu cells, %zu bytes of device text per fetch)\n", cells / (2 * (iterations + 20)), out.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    rc = 1;
  }
  admin.ExecuteNative("DROP DATABASE IF EXISTS " + dbname + " WITH (FORCE)");
  return rc;
}
