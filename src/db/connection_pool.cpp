/*
 * Lends a bounded set of database connections. TryTake and Wait get leases through TakeLocked,
 * which reuses the most recently rested slot or makes a new place while places_ is below
 * maxConnections. A Lease owns one Slot and a shared_ptr to the pool, so the pool lives as long as
 * any lease. A lease's end runs GiveBack, which rolls back or closes the connection outside the
 * lock, then under mutex_ rests the slot and pairs queued waiters with free slots through
 * MatchLocked; their grants run after unlocking. A housekeeper thread, started on demand, expires
 * waiters past their deadline and closes connections idle longer than idleClose.
 */
#include "db/connection_pool.h"

#include <algorithm>
#include <future>
#include <utility>
#include <vector>

#include "metrics/counters.h"

namespace db {

// ---- Lease ----

ConnectionPool::Lease::Lease(std::shared_ptr<ConnectionPool> pool, std::unique_ptr<Slot> slot)
    : pool_(std::move(pool)), slot_(std::move(slot)) {
  // Each lease holding a slot counts one lent connection and Release uncounts it; a moved-from
  // lease has a null slot_, so it never uncounts twice.
  metrics::CountPoolChange(0, 1, 0, 0);
}

ConnectionPool::Lease& ConnectionPool::Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    // Gives back what this lease held before taking over the other's slot; the self-check keeps a
    // self-move from giving back the slot it is about to keep.
    Release();
    pool_ = std::move(other.pool_);
    slot_ = std::move(other.slot_);
  }
  return *this;
}

ConnectionPool::Lease::~Lease() { Release(); }

Connection& ConnectionPool::Lease::connection() { return slot_->connection; }
ConnectionPool::Clock::time_point ConnectionPool::Lease::lastUse() const { return slot_->lastUse; }
bool ConnectionPool::Lease::suspect() const { return slot_->suspect; }
void ConnectionPool::Lease::Touch(Clock::time_point when) {
  slot_->lastUse = when;
  slot_->suspect = false;
}

void ConnectionPool::Lease::Opened(bool open) {
  // counted records whether the open-connections gauge includes this slot, so a repeated call with
  // the same value changes nothing; GiveBack, the housekeeper and the destructor read it when they
  // close a slot.
  if (slot_->counted == open) return;
  slot_->counted = open;
  metrics::CountPoolChange(open ? 1 : -1, 0, 0, 0);
}

void ConnectionPool::Lease::Pin(bool pinned) {
  if (slot_->pinned == pinned) return;
  slot_->pinned = pinned;
  metrics::CountPoolChange(0, 0, pinned ? 1 : -1, 0);
}

void ConnectionPool::Lease::Release() {
  if (!slot_) return;
  // Unpinning first keeps the pinned gauge balanced for a lease that ends while still pinned.
  Pin(false);
  metrics::CountPoolChange(0, -1, 0, 0);
  // The pool pointer moves to a local so both members are null when GiveBack runs, and the pool
  // stays alive through GiveBack even when this lease held its last reference.
  std::shared_ptr<ConnectionPool> pool = std::move(pool_);
  pool->GiveBack(std::move(slot_));
}

// ---- Pool ----

std::shared_ptr<ConnectionPool> ConnectionPool::Make(Settings settings) {
  // The constructor is private, which std::make_shared cannot reach; shared ownership is needed
  // because TakeLocked calls shared_from_this.
  return std::shared_ptr<ConnectionPool>(new ConnectionPool(settings));
}

// maxConnections is raised to at least 1, so a setting of 0 still allows one connection.
ConnectionPool::ConnectionPool(Settings settings)
    : settings_{std::max<std::size_t>(1, settings.maxConnections), settings.idleClose, settings.maxWait} {}

ConnectionPool::~ConnectionPool() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so the housekeeper's loop test sees it once woken;
    // EnsureHousekeeperLocked then starts no new thread.
    stopping_ = true;
  }
  wake_.notify_all();
  if (housekeeper_.joinable()) {
    // The last lease can end on the pool's own thread (a grant it ran dropped it).
    if (housekeeper_.get_id() == std::this_thread::get_id())
      housekeeper_.detach();
    else
      housekeeper_.join();
  }
  // The housekeeper has stopped here, so resting_ and waiters_ are read without the lock.
  for (std::unique_ptr<Slot>& slot : resting_) {
    if (slot->counted) metrics::CountPoolChange(-1, 0, 0, 0);
    slot->connection.Disconnect();
  }
  // Nobody can wait any more: every waiter held a grant of a module that kept the pool alive.
  for (Waiter& waiter : waiters_) {
    metrics::CountPoolChange(0, 0, 0, -1);
    waiter.grant(Lease());
  }
}

ConnectionPool::Lease ConnectionPool::TakeLocked() {
  if (!resting_.empty()) {
    std::unique_ptr<Slot> slot = std::move(resting_.back());  // the warmest; the oldest rest on and close
    resting_.pop_back();
    return Lease(shared_from_this(), std::move(slot));
  }
  // places_ counts lent, resting and closing slots. With nothing resting, maxConnections 3 and
  // three places in use, the result is an empty lease.
  if (places_ >= settings_.maxConnections) return {};
  ++places_;
  return Lease(shared_from_this(), std::make_unique<Slot>());
}

ConnectionPool::Lease ConnectionPool::TryTake() {
  std::lock_guard lock(mutex_);
  // Empty whenever anyone is queued, so a TryTake cannot take the connection the first waiter is
  // due.
  if (!waiters_.empty()) return {};
  return TakeLocked();
}

std::uint64_t ConnectionPool::Wait(Grant grant) {
  std::unique_lock lock(mutex_);
  // An id is drawn even for grants that run at once; CancelWait with such an id finds no waiter
  // and does nothing.
  const std::uint64_t id = nextWaiter_++;
  if (waiters_.empty()) {
    // Served at once only when the line is empty. The grant runs after unlocking, so a grant that
    // calls back into the pool does not deadlock on the non-recursive mutex_.
    if (Lease lease = TakeLocked()) {
      lock.unlock();
      grant(std::move(lease));
      return id;
    }
  }
  const Clock::time_point now = Clock::now();
  // A maxWait of zero or less never queues: the grant runs at once with an empty lease, counted as
  // a timed-out wait.
  if (settings_.maxWait.count() <= 0) {
    lock.unlock();
    metrics::CountPoolWait({}, true);
    grant(Lease());
    return id;
  }
  // maxWait is fixed, so deadlines grow with arrival and waiters_ stays in deadline order; the
  // housekeeper only looks at its front.
  waiters_.push_back(Waiter{id, now, now + settings_.maxWait, std::move(grant)});
  metrics::CountPoolChange(0, 0, 0, 1);
  EnsureHousekeeperLocked();
  // housekeeperWakes_ is min while the housekeeper is awake, so this is then false. Otherwise the
  // housekeeper is notified only when this deadline comes before its planned wake-up.
  const bool sooner = waiters_.back().deadline < housekeeperWakes_;
  lock.unlock();
  if (sooner) wake_.notify_all();
  return id;
}

void ConnectionPool::CancelWait(std::uint64_t id) {
  Grant grant;
  {
    std::lock_guard lock(mutex_);
    for (auto it = waiters_.begin(); it != waiters_.end(); ++it) {
      if (it->id != id) continue;
      // The grant is moved out and run after unlocking; an id already granted or expired finds no
      // entry and nothing runs.
      grant = std::move(it->grant);
      waiters_.erase(it);
      metrics::CountPoolChange(0, 0, 0, -1);
      break;
    }
  }
  if (grant) grant(Lease());
}

ConnectionPool::Lease ConnectionPool::TakeWaiting() {
  std::promise<Lease> granted;
  std::future<Lease> lease = granted.get_future();
  // The grant runs exactly once, so set_value is called once; get blocks this thread until then,
  // whichever thread runs the grant.
  Wait([&granted](Lease l) { granted.set_value(std::move(l)); });
  return lease.get();
}

void ConnectionPool::SuspectResting() {
  std::lock_guard lock(mutex_);
  // Only resting slots are marked; Touch clears the mark once the taker has checked it.
  for (std::unique_ptr<Slot>& slot : resting_) slot->suspect = true;
}

ConnectionPool::Matches ConnectionPool::MatchLocked() {
  Matches matches;
  // Pairs waiters from the front with TakeLocked results until one of the two runs out.
  while (!waiters_.empty()) {
    Lease lease = TakeLocked();
    if (!lease) break;
    matches.emplace_back(std::move(waiters_.front()), std::move(lease));
    waiters_.pop_front();
    metrics::CountPoolChange(0, 0, 0, -1);
  }
  return matches;
}

void ConnectionPool::GrantAll(Matches matches) {
  const Clock::time_point now = Clock::now();
  for (auto& [waiter, lease] : matches) {
    // Each wait is measured from its since to the single now taken before the loop.
    metrics::CountPoolWait(now - waiter.since, false);
    waiter.grant(std::move(lease));
  }
}

void ConnectionPool::GiveBack(std::unique_ptr<Slot> slot) {
  // The connection's state is checked here, on the thread that gives it back, outside the lock.
  Connection& connection = slot->connection;
  bool keep = connection.connected();
  // An open transaction is rolled back so the connection rests in a known state; a rollback that
  // throws makes it unfit to keep.
  if (keep && connection.inTransaction()) {
    try {
      connection.Rollback();
    } catch (...) {
      keep = false;
    }
  }
  if (keep && (connection.openStatements() > 0 || connection.Lost())) keep = false;
  if (!keep) {
    try {
      // Errors are swallowed because this runs at a lease's end, including its destructor.
      connection.Disconnect();
    } catch (...) {
    }
    if (slot->counted) metrics::CountPoolChange(-1, 0, 0, 0);
    slot->counted = false;
  }
  // For a kept slot this starts its idle time, which the housekeeper measures against idleClose.
  slot->lastUse = Clock::now();

  Matches matches;
  bool sooner = false;
  {
    std::lock_guard lock(mutex_);
    if (keep) {
      resting_.push_back(std::move(slot));
    } else {
      --places_;  // an empty place: the next taker connects anew
    }
    // Matching under the same lock as the push lets a waiter take the slot before any TryTake can.
    matches = MatchLocked();
    if (!resting_.empty() && settings_.idleClose.count() > 0) {
      EnsureHousekeeperLocked();
      // The newest resting slot has the latest idle deadline. If the housekeeper sleeps with
      // nothing pending (wake at max), a slot given back with idleClose 60s has a deadline 60s on,
      // which is sooner, so it is notified to reschedule.
      sooner = resting_.back()->lastUse + settings_.idleClose < housekeeperWakes_;
    }
  }
  if (sooner) wake_.notify_all();
  // Grants run on this giving-back thread, after the lock is released.
  GrantAll(std::move(matches));
}

void ConnectionPool::EnsureHousekeeperLocked() {
  // Started once and only while the pool is not stopping.
  if (housekeeper_.joinable() || stopping_) return;
  housekeeper_ = std::thread([this] { Housekeep(); });
}

void ConnectionPool::Housekeep() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const Clock::time_point now = Clock::now();
    // Waits that ran out of time, and connections that rested too long (the oldest rest at the front).
    std::vector<Waiter> expired;
    // waiters_ is in deadline order, so expiry stops at the first waiter still in time.
    while (!waiters_.empty() && waiters_.front().deadline <= now) {
      expired.push_back(std::move(waiters_.front()));
      waiters_.pop_front();
      metrics::CountPoolChange(0, 0, 0, -1);
    }
    std::vector<std::unique_ptr<Slot>> closing;
    if (settings_.idleClose.count() > 0) {
      // resting_ is oldest first, so closing stops at the first slot still within idleClose.
      while (!resting_.empty() && resting_.front()->lastUse + settings_.idleClose <= now) {
        closing.push_back(std::move(resting_.front()));
        resting_.pop_front();
      }
    }
    if (!expired.empty() || !closing.empty()) {
      // Grants and disconnects run without the lock, since a grant may call back into the pool.
      lock.unlock();
      for (Waiter& waiter : expired) {
        metrics::CountPoolWait(now - waiter.since, true);
        waiter.grant(Lease());
      }
      expired.clear();
      for (std::unique_ptr<Slot>& slot : closing) {
        if (slot->counted) metrics::CountPoolChange(-1, 0, 0, 0);
        slot->connection.Disconnect();
      }
      lock.lock();
      // Nobody waits while connections rest (a resting connection goes to the first in line at once),
      // so the places made free here only wait for the next taker.
      places_ -= closing.size();
      closing.clear();
      // Loops to reread the clock and both queues, which may have changed while unlocked.
      continue;
    }
    // Sleeps until the earlier of the first waiter's deadline and the oldest resting slot's idle
    // deadline; with neither, until notified.
    Clock::time_point next = Clock::time_point::max();
    if (!waiters_.empty()) next = waiters_.front().deadline;
    if (settings_.idleClose.count() > 0 && !resting_.empty())
      next = std::min(next, resting_.front()->lastUse + settings_.idleClose);
    // Published so that Wait and GiveBack can tell whether a new deadline needs an earlier
    // wake-up.
    housekeeperWakes_ = next;
    if (next == Clock::time_point::max())
      wake_.wait(lock);
    else
      wake_.wait_until(lock, next);
    housekeeperWakes_ = Clock::time_point::min();  // awake: whatever comes is looked at next
  }
}

}  // namespace db
