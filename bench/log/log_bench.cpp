// Lines per second of the monthly log writer: one thread, 8 threads, and the 500 lines of a list page,
// each line handed over alone (lines outside a call) and gathered as a call's lines are.
//
//   log_bench [lines per thread]     (default 200000; the files go to a temporary folder, removed after)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "log/monthly_log.h"

namespace {

using Seconds = std::chrono::duration<double>;

// A row line as a list page writes it.
std::string RowLine(int i) { return "Obtendo Modulo: OPERADOR " + std::to_string(i) + " - Pedido de venda"; }

// The lines of one row each: formatted before the clock starts, as a list's rows are made anyway.
std::vector<std::string> RowLines(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(RowLine(i));
  return lines;
}

double LinesPerSecond(const std::filesystem::path& home, int threads, int linesPerThread, bool inCall) {
  const std::vector<std::string> lines = RowLines(linesPerThread);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&home, &lines, inCall] {
      synclog::MonthlyLog log(home);
      std::optional<synclog::CallLines> call;
      if (inCall) call.emplace();
      for (const std::string& line : lines) log.Append(synclog::kSessionSeparator, line);
    });
  }
  for (auto& worker : workers) worker.join();
  const double seconds = Seconds(std::chrono::steady_clock::now() - start).count();
  return threads * static_cast<double>(linesPerThread) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
  const auto home = std::filesystem::temp_directory_path() / ("log_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);

  const std::vector<std::string> pageLines = RowLines(500);
  auto pageMilliseconds = [&home, &pageLines](bool inCall) {
    synclog::MonthlyLog log(home);
    const auto start = std::chrono::steady_clock::now();
    {
      std::optional<synclog::CallLines> call;
      if (inCall) call.emplace();
      for (const std::string& line : pageLines) log.Append(synclog::kSessionSeparator, line);
    }
    return Seconds(std::chrono::steady_clock::now() - start).count() * 1000;
  };
  std::vector<double> one, eight, page, oneCall, eightCalls, pageCall;
  for (int round = 0; round < 5; ++round) {
    one.push_back(LinesPerSecond(home, 1, lines, false));
    eight.push_back(LinesPerSecond(home, 8, lines / 8, false));
    page.push_back(pageMilliseconds(false));
    oneCall.push_back(LinesPerSecond(home, 1, lines * 10, true));
    eightCalls.push_back(LinesPerSecond(home, 8, lines * 10 / 8, true));
    pageCall.push_back(pageMilliseconds(true));
    std::filesystem::remove_all(home / "LOG");  // keep the page cache small between rounds
  }
  std::filesystem::remove_all(home);
  auto report = [](const char* what, std::vector<double> v, const char* unit) {
    std::sort(v.begin(), v.end());
    std::printf("%-26s min %12.3f  median %12.3f  max %12.3f %s\n", what, v.front(), v[v.size() / 2], v.back(), unit);
  };
  report("1 thread", one, "lines/s");
  report("8 threads", eight, "lines/s");
  report("500-line page", page, "ms");
  report("1 thread, one call", oneCall, "lines/s");
  report("8 threads, a call each", eightCalls, "lines/s");
  report("500-line page, one call", pageCall, "ms");
}
