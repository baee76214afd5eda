#pragma once
// The identical upload calls running in this process: one runs, the others wait for its end. Internal
// to the journal module.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "journal/journal.h"

namespace journal {

// One running call of a method and body.
struct Claim {
  std::string key;
  bool done = false;
  std::optional<StoredAnswer> committed;  // set when it ended committed
};

class InFlight {
 public:
  // Calls that may wait at once, across all bodies: each holds a worker thread while it waits, so
  // their number stays far below the pool's.
  static constexpr std::size_t kMaxWaiting = 4;

  struct Acquired {
    std::shared_ptr<Claim> own;       // this call runs; Release it at its end
    std::shared_ptr<Claim> finished;  // or: an identical call ended committed meanwhile
  };
  // Throws StillRunning when the wait runs out or kMaxWaiting calls already wait. A call that waited
  // for one that did not commit runs itself (after any other that took its place).
  Acquired Acquire(const std::string& key, std::chrono::steady_clock::duration wait);
  void Release(const std::shared_ptr<Claim>& claim, std::optional<StoredAnswer> committed);

 private:
  std::mutex lock_;
  std::condition_variable ended_;
  std::unordered_map<std::string, std::shared_ptr<Claim>> running_;
  std::size_t waiting_ = 0;
};

}  // namespace journal
