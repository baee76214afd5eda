#pragma once
// Timing helpers the benchmarks share: the median of a run's times, and several ways of doing the
// same work measured in turn (median, or fastest, median and slowest round).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace bench {

inline double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

inline double Milliseconds(const std::function<void()>& way) {
  const auto start = std::chrono::steady_clock::now();
  way();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A way's fastest, median and slowest round in milliseconds.
struct Spread {
  double min = 0;
  double median = 0;
  double max = 0;
};

// Runs the ways in turn, round after round (after two rounds of warm-up), so that the load of a
// shared machine falls on all of them alike; returns the spread of each.
inline std::vector<Spread> SpreadInTurn(int iterations, const std::vector<std::function<void()>>& ways) {
  for (int i = 0; i < 2; ++i) {
    for (const auto& way : ways) way();
  }
  std::vector<std::vector<double>> times(ways.size());
  for (int i = 0; i < iterations; ++i) {
    for (std::size_t w = 0; w < ways.size(); ++w) times[w].push_back(Milliseconds(ways[w]));
  }
  std::vector<Spread> spreads;
  for (auto& t : times)
    spreads.push_back({*std::min_element(t.begin(), t.end()), Median(t), *std::max_element(t.begin(), t.end())});
  return spreads;
}

// The same, keeping the median of each.
inline std::vector<double> MeasureInTurn(int iterations, const std::vector<std::function<void()>>& ways) {
  std::vector<double> medians;
  for (const Spread& spread : SpreadInTurn(iterations, ways)) medians.push_back(spread.median);
  return medians;
}

// Stops the benchmark when what it measures went wrong.
inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "failed: %s\n", what);
    std::exit(1);
  }
}

}  // namespace bench
