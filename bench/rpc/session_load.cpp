// Load client: N concurrent HTTP sessions (one keep-alive connection each) calling one method in a
// loop for a while; prints requests/s and latency percentiles. With --every MS each session calls
// once per period instead (a device polling), its first call at a random point of the first period.
// With --idle it only opens N sessions with one call each and keeps them open until stdin closes (to
// measure server memory per session).
//
//   rpc_session_load <port> <sessions> <seconds> <path> [--idle | --every <ms>]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Clock = std::chrono::steady_clock;

// Results of one session, written only by its own thread and read by main after the join.
struct Worker {
  std::vector<double> latenciesMs;
  long errors = 0;
};

static std::string SessionOf(const http::response<http::string_body>& response) {
  const auto it = response.find(http::field::pragma);
  if (it == response.end()) return {};
  const std::string value(it->value());
  const std::size_t start = value.find("dssession=");
  const std::size_t end = value.find(',', start);
  return start == std::string::npos ? std::string() : value.substr(start + 10, end - start - 10);
}

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s <port> <sessions> <seconds> <path> [--idle | --every <ms>]\n", argv[0]);
    return 2;
  }
  const auto port = static_cast<unsigned short>(std::atoi(argv[1]));
  const int sessions = std::atoi(argv[2]);
  const double seconds = std::atof(argv[3]);
  const std::string path = argv[4];
  // Flags are read only from the fifth argument; --every also needs a sixth, otherwise everyMs
  // stays 0 and the sessions call back to back.
  const bool idle = argc > 5 && std::string(argv[5]) == "--idle";
  const int everyMs = argc > 6 && std::string(argv[5]) == "--every" ? std::atoi(argv[6]) : 0;

  std::vector<Worker> workers(sessions);
  // ready counts sessions whose first call is done, go releases the timed loop, and stop ends both
  // the timed loop and idle waiting.
  std::atomic<int> ready{0};
  std::atomic<bool> go{false}, stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < sessions; ++i) {
    threads.emplace_back([&, i] {
      asio::io_context io;
      beast::tcp_stream stream(io);
      beast::flat_buffer buffer;
      std::string session;
      // Each thread owns its io_context and one keep-alive connection, so every call reuses the
      // same socket.
      try {
        stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        stream.socket().set_option(asio::ip::tcp::no_delay(true));
        const auto call = [&] {
          http::request<http::empty_body> request{http::verb::get, path, 11};
          request.set(http::field::host, "127.0.0.1");
          if (!session.empty()) request.set(http::field::pragma, "dssession=" + session);
          http::write(stream, request);
          http::response<http::string_body> response;
          http::read(stream, buffer, response);
          if (session.empty()) session = SessionOf(response);
          return response.result_int() == 200;
        };
        // The opening call creates the session and is not timed.
        if (!call()) ++workers[i].errors;
        ++ready;
        if (idle) {
          while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
          return;
        }
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(everyMs > 0 ? 10 : 0));
        // Spreads the first calls over the period: with --every 100, session 1 starts 19 ms after
        // go, session 2 38 ms and session 3 57 ms.
        auto next = Clock::now() + std::chrono::milliseconds(everyMs > 0 ? (i * 7919) % everyMs : 0);
        while (!stop) {
          if (everyMs > 0) {
            std::this_thread::sleep_until(next);
            next += std::chrono::milliseconds(everyMs);
            // stop may have been set during the sleep; leaving here avoids a call after the
            // measured time.
            if (stop) break;
          }
          const auto start = Clock::now();
          const bool ok = call();
          workers[i].latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
          if (!ok) ++workers[i].errors;
        }
      } catch (const std::exception&) {
        ++workers[i].errors;
        ++ready;
      }
    });
  }
  while (ready < sessions) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (idle) {
    std::printf("%d sessions open\n", sessions);
    std::fflush(stdout);
    std::string line;
    // Blocks until a line or the end of input arrives, keeping all sessions open meanwhile.
    std::getline(std::cin, line);
    stop = true;
    for (auto& t : threads) t.join();
    return 0;
  }
  const auto start = Clock::now();
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  // elapsed runs from go to after the join, so the calls still in flight at stop count in both the
  // requests and the time.
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> all;
  long errors = 0;
  for (auto& w : workers) {
    all.insert(all.end(), w.latenciesMs.begin(), w.latenciesMs.end());
    errors += w.errors;
  }
  std::sort(all.begin(), all.end());
  // Nearest rank on the sorted samples: with 200 latencies p99 picks index 198 and p50 index 100.
  const auto pct = [&](double p) {
    return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<std::size_t>(p * all.size()))];
  };
  std::printf("sessions=%d requests=%zu errors=%ld req/s=%.0f p50=%.2fms p99=%.2fms\n", sessions, all.size(), errors,
              all.size() / elapsed, pct(0.50), pct(0.99));
  return 0;
}
