// RetornaSelect's answer as it is written while the rows are read: first the process's peak memory
// while a 100,000-row, 20-column answer is sent to a client that reads and discards it (measured
// before anything else has grown the heap), against the answer's size and against the same rows
// held whole; then a 10,000-row statement over HTTP against the same statement fetched directly
// over ODBC (all rows at once) and written into the same JSON.
//
// Needs the stand-in cluster: scripts/erp-cluster.sh start && source .state/erp/env, then
//   build/bench/queries/queries_bench [iterations]
// It creates and drops its own database and log folder.
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "db/query.h"
#include "queries/data_set_json.h"
#include "queries/named_query.h"
#include "rpc_client.h"
#include "test_server.h"

namespace {

using bench::Median;

namespace asio = boost::asio;

// 20 columns: 8 numbers, 8 texts, 4 dates.
constexpr const char* kColumns =
    "N, N * 1.5 V1, MOD(N, 97) V2, N * 3 V3, MOD(N, 13) V4, N / 7 V5, N + 0.25 V6, MOD(N, 1000) V7,"
    " T1, T2, T3, T4, T5, T6, T7, T8, D1, D2, D3, D4";

// The kB figure of a /proc/self/status line ("VmHWM:", "VmRSS:").
long StatusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  }
  return -1;
}

// GET on a fresh connection; the answer is read in 64 KiB pieces and dropped. Returns its size.
std::size_t ReadAndDiscard(std::uint16_t port, const std::string& target) {
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"), port});
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
  asio::write(socket, asio::buffer(request));
  std::vector<char> piece(64 * 1024);
  std::size_t total = 0;
  boost::system::error_code ec;
  while (!ec) total += socket.read_some(asio::buffer(piece), ec);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  rpctest::TestServerOptions options;
  options.registry = [](rpc::Registry& registry) { queries::RegisterQueriesMethods(registry); };
  rpctest::TestServer server(options);
  server.erp().Exec(
      "CREATE TABLE bench_linhas AS SELECT n::numeric AS n,"
      " 'Cliente ' || n AS t1, 'Rua ' || (n % 500) || ', ' || n AS t2, 'Cidade ' || (n % 50) AS t3, 'SP' AS t4,"
      " lpad(n::text, 10, '0') AS t5, 'Observação da linha ' || n AS t6, md5(n::text) AS t7, 'S' AS t8,"
      " timestamp '2026-01-01' + n * interval '1 minute' AS d1, timestamp '2026-01-01' + n * interval '1 hour' AS d2,"
      " timestamp '2025-06-30' AS d3, timestamp '2026-12-31 23:59:59' AS d4"
      " FROM generate_series(1, 100000) n");

  // Peak memory: reset the high-water mark, send 100,000 rows to a reader that drops them.
  const std::string statement100k = std::string("SELECT ") + kColumns + " FROM BENCH_LINHAS ORDER BY N";
  const std::string path100k = rpctest::RestPath("RetornaSelect", {"X", statement100k, "NULL", "NULL", "NULL", "NULL"});
  // Once, for the session's connection.
  ReadAndDiscard(server.http(),
                 rpctest::RestPath("RetornaSelect", {"X", "SELECT 1 UM FROM DUAL", "NULL", "NULL", "NULL", "NULL"}));
  const long before = StatusKb("VmRSS:");
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const auto start = std::chrono::steady_clock::now();
  const std::size_t bytes = ReadAndDiscard(server.http(), path100k);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long peak = StatusKb("VmHWM:");
  std::printf("100,000 rows x 20 columns over HTTP: %.1f MB answer in %.2f s\n", bytes / 1e6, seconds);
  std::printf("  process memory before %ld kB, peak during the answer %ld kB: +%ld kB (%.1f%% of the answer)\n", before,
              peak, peak - before, 100.0 * (peak - before) * 1024.0 / static_cast<double>(bytes));

  // For contrast, the same 100,000 rows fetched at once and turned into the JSON text whole.
  {
    auto connection = server.erp().Connect();
    const long beforeWhole = StatusKb("VmRSS:");
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    db::Query query(*connection);
    query.Open(statement100k);
    queries::DataSetJson json(query.columns(), {});
    std::string out = json.Head();
    std::vector<db::Value> row(query.columnCount());
    for (std::size_t r = 0; r < query.rowCount(); ++r) {
      for (std::size_t c = 0; c < row.size(); ++c) row[c] = query.at(r, c);
      json.AppendRow(row, out);
    }
    out += queries::DataSetJson::Tail();
    std::printf("  held whole instead (all rows fetched, then the text): +%ld kB\n", StatusKb("VmHWM:") - beforeWhole);
  }

  const std::string statement10k = std::string("SELECT ") + kColumns + " FROM BENCH_LINHAS WHERE N <= 10000 ORDER BY N";
  const std::string path10k = rpctest::RestPath("RetornaSelect", {"X", statement10k, "NULL", "NULL", "NULL", "NULL"});
  rpctest::HttpClient client(server.http());
  auto direct = server.erp().Connect();
  std::size_t httpBytes = 0, directBytes = 0;

  const auto overHttp = [&] {
    rpctest::HttpReply reply = client.Get(path10k);
    if (reply.status != 200) {
      std::fprintf(stderr, "RetornaSelect failed: %s\n", reply.body.substr(0, 300).c_str());
      std::exit(1);
    }
    httpBytes = reply.body.size();
  };
  const auto overOdbc = [&] {
    db::Query query(*direct);
    query.Open(statement10k);
    queries::DataSetJson json(query.columns(), {});
    std::string out = "{\"result\":[" + json.Head();
    std::vector<db::Value> row(query.columnCount());
    for (std::size_t r = 0; r < query.rowCount(); ++r) {
      for (std::size_t c = 0; c < row.size(); ++c) row[c] = query.at(r, c);
      json.AppendRow(row, out);
    }
    out += queries::DataSetJson::Tail() + "]}";
    directBytes = out.size();
  };
  for (int i = 0; i < 2; ++i) {
    overHttp();
    overOdbc();
  }
  std::vector<double> httpTimes, directTimes;
  for (int i = 0; i < iterations; ++i) {
    for (int way = 0; way < 2; ++way) {
      const auto began = std::chrono::steady_clock::now();
      way == 0 ? overHttp() : overOdbc();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
      (way == 0 ? httpTimes : directTimes).push_back(ms);
    }
  }
  const double http = Median(httpTimes), odbc = Median(directTimes);
  std::printf("10,000 rows x 20 columns, median of %d (interleaved):\n", iterations);
  std::printf("  RetornaSelect over HTTP      %8.1f ms  (%zu bytes)\n", http, httpBytes);
  std::printf("  direct ODBC + same JSON      %8.1f ms  (%zu bytes)\n", odbc, directBytes);
  std::printf("  HTTP / direct                %8.2f\n", http / odbc);

  return 0;
}
