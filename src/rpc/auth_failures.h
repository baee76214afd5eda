#pragma once
// Failed authentications by client address: each one is logged, and an address that keeps failing
// is refused for a while without its credentials being looked at, so that passwords cannot be
// tried at the speed of the network.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rpc {

class AuthFailures {
 public:
  using Clock = std::chrono::steady_clock;
  // Failures an address may have in a row before it has to wait; each further failure doubles the
  // wait, up to kMaxWait.
  static constexpr int kFreeFailures = 5;
  static constexpr std::chrono::milliseconds kFirstWait{1000};
  static constexpr std::chrono::milliseconds kMaxWait{60000};

  // How long the address must still wait before its credentials are checked again; zero when it may
  // try now.
  std::chrono::milliseconds WaitFor(const std::string& address, Clock::time_point now = Clock::now());
  // Records a refused attempt (and writes its log line); transport is "HTTP" or "TCP".
  void Failed(const std::string& address, std::string_view transport, Clock::time_point now = Clock::now());
  // An accepted login forgets the address's failures.
  void Succeeded(const std::string& address);

 private:
  struct Record {
    int failures = 0;
    Clock::time_point lastFailure{};
    Clock::time_point blockedUntil{};
  };
  static constexpr std::size_t kMaxAddresses = 10000;  // beyond it, records idle for kMaxWait go

  std::mutex mutex_;
  std::unordered_map<std::string, Record> records_;
  void Prune(Clock::time_point now);
};

}  // namespace rpc
