#pragma once
// db::ConnectionPool: the database connections a server's sessions share, never more than a set
// number at once. A call takes one when its work on the database starts and gives it back when the
// call ends; a session keeps its connection between calls only while it has a transaction open.
//
//   auto pool = db::ConnectionPool::Make({.maxConnections = 39, .idleClose = 60s, .maxWait = 10s});
//   db::ConnectionPool::Lease lease = pool->TryTake();     // at once, or empty
//   pool->Wait([](db::ConnectionPool::Lease lease) {...});  // in arrival order, bounded
//
// Taking. TryTake answers at once: a connection resting in the pool (the one given back last), or room
// for a new one; empty when every connection is lent or when others already wait (nobody jumps the
// line). Wait queues the taker: its grant runs exactly once, with a lease as soon as a connection is
// given back or room is made (on the thread that gave it back, or the pool's own thread), or with an
// empty lease once maxWait has passed. No thread blocks while a taker waits.
//
// A lease's connection may not be connected yet (room for a new one): the taker connects it with its
// own values and logs, so the settings applied at connect are applied once per physical connection,
// and tells the lease (Opened) so that the pool's figures count it.
//
// Giving back (the lease's end). A connection rests in the pool only in a known state: connected, no
// transaction (an open one is rolled back, and one whose rollback fails is closed), no statement or
// cursor still open, and not known lost by the driver (a restart, a killed session); otherwise it is
// closed and its place made free. Connections resting longer than idleClose are closed.
//
// Figures: the process's pool gauges and wait counters (metrics::CountPoolChange, CountPoolWait).
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "db/connection.h"

namespace db {

class ConnectionPool : public std::enable_shared_from_this<ConnectionPool> {
 public:
  using Clock = std::chrono::steady_clock;

  struct Settings {
    std::size_t maxConnections = 1;
    // A connection resting this long in the pool is closed; 0: connections rest until the pool ends.
    std::chrono::milliseconds idleClose{0};
    // How long a taker waits in line before its grant runs with an empty lease.
    std::chrono::milliseconds maxWait{0};
  };

  // A place in the pool and the connection in it.
  struct Slot {
    Connection connection;
    Clock::time_point lastUse = Clock::now();
    bool counted = false;  // counted among the pool's open connections
    bool pinned = false;
    bool suspect = false;  // to be checked before use, however short its rest (SuspectResting)
  };

  // One connection lent by the pool; gives it back when it ends. Move-only.
  class Lease {
   public:
    Lease() = default;
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&& other) noexcept;
    ~Lease();

    explicit operator bool() const { return slot_ != nullptr; }
    Connection& connection();
    // When the connection was last used (given back to the pool, or touched by the taker).
    Clock::time_point lastUse() const;
    // Marked by SuspectResting while it rested: check it before use.
    bool suspect() const;
    void Touch(Clock::time_point when);
    // The taker connected it (true) or closed it (false).
    void Opened(bool open);
    // The connection stays with its session between calls, for an open transaction.
    void Pin(bool pinned);
    // Gives the connection back now; the lease is empty afterwards.
    void Release();

   private:
    friend class ConnectionPool;
    Lease(std::shared_ptr<ConnectionPool> pool, std::unique_ptr<Slot> slot);
    std::shared_ptr<ConnectionPool> pool_;
    std::unique_ptr<Slot> slot_;
  };

  using Grant = std::function<void(Lease lease)>;

  static std::shared_ptr<ConnectionPool> Make(Settings settings);
  ~ConnectionPool();
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  Lease TryTake();
  // Queues grant (see above); returns the waiter's id for CancelWait. When a connection is free and
  // nobody waits, grant runs at once on the calling thread.
  std::uint64_t Wait(Grant grant);
  // Ends a wait early: its grant runs now with an empty lease, unless it already ran.
  void CancelWait(std::uint64_t id);
  // Waits on the calling thread, in the same line (for callers that have no queue of their own).
  Lease TakeWaiting();
  // One connection was found lost (a database restart takes them all): the resting ones are to be
  // checked before their next use.
  void SuspectResting();

  const Settings& settings() const { return settings_; }

 private:
  struct Waiter {
    std::uint64_t id;
    Clock::time_point since;
    Clock::time_point deadline;
    Grant grant;
  };
  using Matches = std::deque<std::pair<Waiter, Lease>>;

  explicit ConnectionPool(Settings settings);
  // With mutex_ held: a resting connection or room for a new one, else empty.
  Lease TakeLocked();
  // With mutex_ held: pairs waiters with what is free, in arrival order.
  Matches MatchLocked();
  static void GrantAll(Matches matches);
  void GiveBack(std::unique_ptr<Slot> slot);
  void EnsureHousekeeperLocked();
  void Housekeep();

  const Settings settings_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::size_t places_ = 0;  // connections lent, resting, or being closed
  std::deque<std::unique_ptr<Slot>> resting_;  // oldest first
  std::deque<Waiter> waiters_;
  std::uint64_t nextWaiter_ = 1;
  bool stopping_ = false;
  // When the pool's own thread looks again (min while it is awake or not started).
  Clock::time_point housekeeperWakes_ = Clock::time_point::min();
  std::thread housekeeper_;
};

}  // namespace db
