#pragma once
// The journal's writer thread: the bodies of the rows Begin opened, compressed and written into their
// rows off the calls' threads. Internal to the journal module.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace journal {

class Store;

class BodyWriter {
 public:
  // `limit`: what the queue may hold at once, in body bytes (the one being written included). A body
  // that does not fit waits for room; one larger than the limit alone goes in when the queue is empty.
  // `report` receives every error of the writer (compression, SQLite); a call never sees them.
  BodyWriter(Store& store, std::uint64_t limit, std::function<void(const std::exception&)> report);
  // Writes every queued body before it returns.
  ~BodyWriter();
  BodyWriter(const BodyWriter&) = delete;
  BodyWriter& operator=(const BodyWriter&) = delete;

  // Queues the body of row `id`; waits only while the queue has no room for it (or for a body that
  // came earlier and waits for room).
  void Enqueue(std::int64_t id, std::string body);
  // Returns once every body queued before the call is written (or its error reported).
  void Flush();
  // Flush of every writer of this process: what any journal of the process reads back afterwards
  // holds every body it was sent before.
  static void FlushAll();

 private:
  struct Pending {
    std::int64_t id;
    std::string body;
  };
  void Run();
  void Write(const Pending& pending);

  Store& store_;
  const std::uint64_t limit_;
  const std::function<void(const std::exception&)> report_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Pending> queue_;
  std::uint64_t queuedBytes_ = 0;  // of the queue and of the body being written
  std::uint64_t turns_ = 0;        // calls that came to Enqueue since the start
  std::uint64_t queued_ = 0;       // bodies queued since the start (the turn being served)
  std::uint64_t written_ = 0;      // bodies written (or failed) since the start
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest is set up
};

}  // namespace journal
