#pragma once
// Client sessions: the session module of each, the strand that runs its calls one at a time on the
// worker pool, and the table that finds sessions by id, limits their number and expires idle ones.
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rpc/session_module.h"

namespace rpc {

using SteadyClock = std::chrono::steady_clock;

// Defined in rpc/worker_pool.h, which only the transports' sources include.
struct WorkerPool;
struct SessionStrand;

class Session {
 public:
  Session(std::string id, std::unique_ptr<SessionStrand> strand, bool expires, std::string address);
  ~Session();

  const std::string& id() const { return id_; }
  const std::string& address() const { return address_; }
  SessionStrand& strand() { return *strand_; }
  bool expires() const { return expires_; }

  // The session's calls, one at a time in arrival order: start runs at once when no call of the
  // session is under way, otherwise once the calls before it have called Finished(). A call that waits
  // for a database connection stays under way without holding a thread.
  void Enqueue(std::function<void()> start);
  void Finished();

  // Only touched on the strand.
  std::unique_ptr<SessionModule> module;
  // The module once it exists, for cancelling its running statements from another thread; cleared
  // on the strand before the module goes.
  std::atomic<SessionModule*> cancellable{nullptr};

  std::atomic<int> inFlight{0};
  std::atomic<bool> closed{false};
  std::atomic<SteadyClock::rep> lastActivity{0};
  // Set when the module was asked to give back idle resources; cleared by the next call.
  std::atomic<bool> released{false};
  // The name of the method last called (a catalogue entry's), for the status page; nullptr before.
  std::atomic<const char*> lastMethod{nullptr};
  // Found again by its id after the call that created it (a client that keeps its session).
  std::atomic<bool> reused{false};
  // Its module kept a database transaction open after its last call (set on the strand).
  std::atomic<bool> inTransaction{false};
  const SteadyClock::time_point created = SteadyClock::now();

 private:
  std::string id_;
  std::unique_ptr<SessionStrand> strand_;
  bool expires_;
  std::string address_;
  std::mutex callsMutex_;
  std::deque<std::function<void()>> waitingCalls_;
  bool callUnderWay_ = false;
};

class SessionTable {
 public:
  // Every session id starts with instance and a dot when instance is not empty.
  SessionTable(WorkerPool& workers, std::size_t maxSessions, std::size_t maxPerAddress,
               std::chrono::milliseconds timeout, std::chrono::milliseconds releaseAfter, std::string instance = {});

  // A new session of the client at address. At a limit (the table's, or that address's share) an
  // idle HTTP session is ended to make room: the least recently used of the address's own, or at the
  // table's limit, when the address has none, of the whole table; sessions never used after their
  // first call go before the others. nullptr when every session of the scope is busy (a call running
  // or an answer being sent, a transaction open, or a TCP connection's). HTTP sessions expire after
  // inactivity; a TCP session lives as long as its connection.
  std::shared_ptr<Session> Create(bool expires, const std::string& address);

  // The live session with this id (and marks it active), or nullptr when unknown or expired.
  std::shared_ptr<Session> Find(const std::string& id);

  // Removes the session; its module is destroyed on its strand after calls in flight.
  void Close(const std::shared_ptr<Session>& session);

  // Closes the sessions idle for longer than the timeout, and asks the modules of sessions idle for
  // longer than the release time to give back what they hold; returns how many sessions closed. Also
  // writes the log line of the sessions ended at a limit, at most one a minute.
  std::size_t ExpireIdle();

  // Closes every session (shutdown).
  void CloseAll();
  // Asks every session's module to cancel the statements its call is running (at shutdown, when the
  // drain time is over).
  void CancelRunningCalls();

  void Touch(Session& session, SteadyClock::time_point now) const;
  std::chrono::milliseconds remaining(const Session& session) const;
  std::size_t size() const;
  // The sessions open now.
  std::vector<std::shared_ptr<Session>> List() const;
  std::chrono::milliseconds timeout() const { return timeout_; }
  // How many sessions have closed since the table was made.
  std::size_t closedCount() const { return forgotten_.load(); }
  // How many idle sessions were ended to make room at a limit since the table was made.
  std::size_t evictedCount() const { return evicted_.load(); }

  // Minimum time between two log lines of sessions ended at a limit.
  static constexpr std::chrono::seconds kEvictionLogInterval{60};

 private:
  using Map = std::unordered_map<std::string, std::shared_ptr<Session>>;
  // With mutex_ held: the session to end to make room in the scope (one address, or the whole table
  // when address is null), or end() when every session of it is busy.
  Map::iterator EvictionCandidate(const std::string* address);
  void LogEvictions(SteadyClock::time_point now);

  bool Idle(const Session& session, SteadyClock::time_point now, std::chrono::milliseconds after) const;
  void DestroyModule(const std::shared_ptr<Session>& session);
  // With mutex_ held.
  void Forget(Map::iterator it);

  WorkerPool& workers_;
  const std::size_t maxSessions_;
  const std::size_t maxPerAddress_;
  const std::chrono::milliseconds timeout_;
  const std::chrono::milliseconds releaseAfter_;
  const std::string instance_;
  mutable std::mutex mutex_;
  Map sessions_;
  std::unordered_map<std::string, std::size_t> perAddress_;
  std::atomic<std::size_t> forgotten_{0};
  std::atomic<std::size_t> evicted_{0};
  // The evictions not yet in the log and when the last line was written (with mutex_ held).
  std::size_t evictionsUnlogged_ = 0;
  std::optional<SteadyClock::time_point> lastEvictionLine_;
};

// A new unguessable session id: 128 random bits as hex, after "<instance>." when instance is not empty.
std::string NewSessionId(std::string_view instance = {});

// What the status page and the upload journal show of a session id: the instance tag and the first 8
// characters of the random part (the whole id would let a reader take the session over).
std::string ShownSessionId(std::string_view id);

}  // namespace rpc
