// Prints, for the acceptance corpus: the median and worst uncached translation time per statement,
// the cached lookup time, and (with the stand-in cluster's SYNC_ERP_* variables set) the share
// of a one-row query round trip that translation takes.
//   translator_bench [repetitions]
// For the round trip on a table: scripts/erp-cluster.sh createdb translator_bench, add a row to
// TRANSPORTADORA, and set SYNC_ERP_BENCH_DATABASE=translator_bench.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "db/translator/translator.h"
#ifdef SYNC_TRANSLATOR_BENCH_DB
#include "db/connection.h"
#include "db/query.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct Entry {
  std::string name, sql;
};

// The corpus starts with a header that ends at the first empty line. After it, a "-- name" line
// names the statements that follow, and each other non-empty line is one statement. A statement
// before any name gets an empty name. An unreadable file yields an empty corpus, which main
// reports.
std::vector<Entry> LoadCorpus() {
  std::ifstream in(SYNC_TRANSLATOR_CORPUS);
  std::vector<Entry> out;
  std::string line, name;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty()) {
      header = false;
    } else if (!header && line.rfind("-- ", 0) == 0) {
      name = line.substr(3);
    } else if (!header) {
      out.push_back({name, line});
    }
  }
  return out;
}

// Times work repetitions times and takes the middle element by nth_element instead of a full sort.
// With an even count that is the upper of the two middle values.
template <typename F>
double MedianMicros(int repetitions, F&& work) {
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const std::vector<Entry> corpus = LoadCorpus();
  if (corpus.empty()) {
    std::fprintf(stderr, "no corpus at %s\n", SYNC_TRANSLATOR_CORPUS);
    return 1;
  }
  std::vector<double> uncached, cached;
  const Entry* worst = nullptr;
  double worstTime = 0;
  size_t totalBytes = 0;
  for (const Entry& e : corpus) {
    const double u = MedianMicros(repetitions, [&] { (void)db::translator::TranslateUncached(e.sql); });
    (void)db::TranslateOracleToPostgres(e.sql);
    // Measured after the untimed call above, so every timed call repeats a statement that was
    // already translated once.
    const double c = MedianMicros(repetitions, [&] { (void)db::TranslateOracleToPostgres(e.sql); });
    uncached.push_back(u);
    cached.push_back(c);
    totalBytes += e.sql.size();
    // Keeps the statement with the largest uncached median for the report; on a tie the first one
    // stays.
    if (u > worstTime) {
      worstTime = u;
      worst = &e;
    }
  }
  std::printf("corpus: %zu statements, %zu bytes; %d repetitions each (median per statement)\n", corpus.size(),
              totalBytes, repetitions);
  std::printf("uncached translation: median %.1f us, worst %.1f us (%s, %zu bytes)\n", Median(uncached), worstTime,
              worst->name.c_str(), worst->sql.size());
  std::printf("cached translation:   median %.2f us, worst %.2f us\n", Median(cached),
              *std::max_element(cached.begin(), cached.end()));

#ifdef SYNC_TRANSLATOR_BENCH_DB
  const char* host = std::getenv("SYNC_ERP_HOST");
  const char* port = std::getenv("SYNC_ERP_PORT");
  const char* user = std::getenv("SYNC_ERP_USER");
  const char* password = std::getenv("SYNC_ERP_PASSWORD");
  const char* database = std::getenv("SYNC_ERP_BENCH_DATABASE");
  // The database name is optional and falls back to "postgres"; the four connection variables are
  // required.
  if (!host || !port || !user || !password) {
    std::printf("round trip: skipped (start the stand-in cluster and source its env file)\n");
    return 0;
  }
  const std::string dsn = std::string("Driver={PostgreSQL Unicode};Server=") + host + ";Port=" + port +
                          ";Database=" + (database ? database : "postgres") + ";Uid=" + user + ";Pwd=" + password + ";";
  db::Connection connection;
  connection.Connect(dsn, user, password);
  db::Query query(connection);
  // With a database made from the stand-in template (SYNC_ERP_BENCH_DATABASE) the round trip reads
  // one row of a table; otherwise it is the smallest statement there is.
  const std::string oracleSql =
      database ? "SELECT T.CD_TRANSPORTADORA, T.NO_TRANSPORTADORA FROM TRANSPORTADORA T WHERE T.ATIVO = 'S' "
                 "AND ROWNUM = 1"
               : "SELECT 1 QTD FROM DUAL WHERE ROWNUM = 1";
  const std::string nativeSql = db::translator::TranslateUncached(oracleSql);
  // The baseline sends the pre-translated text as native SQL. The next line sends the Oracle text
  // through Open's translation, so the difference between them is that path.
  const double native = MedianMicros(repetitions, [&] { query.Open(nativeSql, {}, db::Sql::kNative); });
  const double translated = MedianMicros(repetitions, [&] { query.Open(oracleSql); });
  const double translateOnce = MedianMicros(repetitions, [&] { (void)db::translator::TranslateUncached(oracleSql); });
  std::printf("one-row round trip: native %.1f us, through the translator (cached) %.1f us\n", native, translated);
  // Each share divides a translation time by the native round trip, so 5 us against 500 us prints
  // 1.00%.
  std::printf("translation share of the round trip: uncached %.2f%%, cached %.2f%%; corpus median uncached %.2f%%\n",
              100.0 * translateOnce / native, 100.0 * Median(cached) / native, 100.0 * Median(uncached) / native);
#endif
  return 0;
}
