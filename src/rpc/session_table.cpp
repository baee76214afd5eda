/*
 * Keeps the server's sessions in a map keyed by id, guarded by one mutex, with a count per client
 * address that each insertion raises and Forget lowers. Create, Find, Close, ExpireIdle and
 * CloseAll take sessions out of the map under the lock, then pass each to DestroyModule after
 * releasing it. DestroyModule marks the session closed and posts the module's destruction to the
 * session's strand, behind calls already queued there. Activity is kept as a steady-clock tick
 * count in an atomic: Touch writes it, and Idle, remaining and eviction read it. Session orders
 * its own calls through Enqueue and Finished, apart from the table.
 */
#include "rpc/session_table.h"

#include <boost/asio/post.hpp>

#include <openssl/rand.h>

#include <stdexcept>

#include "log/monthly_log.h"
#include "metrics/counters.h"
#include "rpc/worker_pool.h"

namespace rpc {

Session::Session(std::string id, std::unique_ptr<SessionStrand> strand, bool expires, std::string address)
    : id_(std::move(id)), strand_(std::move(strand)), expires_(expires), address_(std::move(address)) {}

Session::~Session() = default;

// The flag is claimed under callsMutex_, but start runs after the lock is released, so a start
// that ends synchronously can call Finished without deadlocking. Each started call must end with
// exactly one Finished(), or the queued calls never run.
void Session::Enqueue(std::function<void()> start) {
  {
    std::lock_guard lock(callsMutex_);
    if (callUnderWay_) {
      waitingCalls_.push_back(std::move(start));
      return;
    }
    callUnderWay_ = true;
  }
  start();
}

// When a call is waiting, callUnderWay_ stays true while the next one starts, so a concurrent
// Enqueue queues behind it instead of running alongside. The next call runs outside the lock.
void Session::Finished() {
  std::function<void()> next;
  {
    std::lock_guard lock(callsMutex_);
    if (waitingCalls_.empty()) {
      callUnderWay_ = false;
      return;
    }
    next = std::move(waitingCalls_.front());
    waitingCalls_.pop_front();
  }
  next();
}

SessionTable::SessionTable(WorkerPool& workers, std::size_t maxSessions, std::size_t maxPerAddress,
                           std::chrono::milliseconds timeout, std::chrono::milliseconds releaseAfter,
                           std::string instance)
    : workers_(workers),
      maxSessions_(maxSessions),
      maxPerAddress_(maxPerAddress),
      timeout_(timeout),
      releaseAfter_(releaseAfter),
      instance_(std::move(instance)) {}

std::shared_ptr<Session> SessionTable::Create(bool expires, const std::string& address) {
  auto session =
      std::make_shared<Session>(NewSessionId(instance_), std::make_unique<SessionStrand>(workers_), expires, address);
  // Stamped before insertion, so a sweep that runs at once does not see a zero timestamp and find
  // the session idle.
  Touch(*session, SteadyClock::now());
  std::shared_ptr<Session> evicted;
  {
    std::lock_guard lock(mutex_);
    const auto mine = perAddress_.find(address);
    // An address with no entry counts as 0. With maxPerAddress_ 250 and 250 sessions already open
    // for the address, only that address's own sessions may be evicted.
    const bool addressFull = (mine == perAddress_.end() ? 0 : mine->second) >= maxPerAddress_;
    if (addressFull || sessions_.size() >= maxSessions_) {
      // The address's own sessions first (which makes room in the table as well): a client that
      // floods the server recycles its own sessions, not those of the other clients.
      auto victim = EvictionCandidate(&address);
      // The whole table is searched only when the address is under its cap, which means the table
      // itself is full.
      if (victim == sessions_.end() && !addressFull) victim = EvictionCandidate(nullptr);
      if (victim == sessions_.end()) return nullptr;
      evicted = victim->second;
      Forget(victim);
      ++evicted_;
      ++evictionsUnlogged_;
    }
    // Forget may have erased this address's entry during eviction, so operator[] recreates it at 0
    // before the increment.
    ++perAddress_[address];
    sessions_.emplace(session->id(), session);
  }
  // Metrics and module destruction happen after the lock is released.
  metrics::CountSessionCreated();
  if (evicted) {
    metrics::CountSessionEvicted();
    DestroyModule(evicted);
  }
  return session;
}

// A linear scan over the whole table. The pair compares reused first, and false sorts before true,
// so {false, 900} beats {true, 100}. Among equals, the smaller tick count (the older activity)
// wins.
SessionTable::Map::iterator SessionTable::EvictionCandidate(const std::string* address) {
  // Least recently used first, and a session its client never came back to before any other.
  auto best = sessions_.end();
  std::pair<bool, SteadyClock::rep> bestKey{};
  for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
    const Session& session = *it->second;
    if (address != nullptr && session.address() != *address) continue;
    if (!session.expires() || session.inFlight.load() > 0 || session.inTransaction.load() || session.closed.load())
      continue;
    const std::pair<bool, SteadyClock::rep> key{session.reused.load(), session.lastActivity.load()};
    if (best == sessions_.end() || key < bestKey) {
      best = it;
      bestKey = key;
    }
  }
  return best;
}

void SessionTable::LogEvictions(SteadyClock::time_point now) {
  std::size_t count = 0;
  {
    std::lock_guard lock(mutex_);
    // The first line is written at once because lastEvictionLine_ starts empty. With nothing
    // pending, the timestamp is not moved.
    if (evictionsUnlogged_ == 0 || (lastEvictionLine_ && now - *lastEvictionLine_ < kEvictionLogInterval)) return;
    count = evictionsUnlogged_;
    evictionsUnlogged_ = 0;
    lastEvictionLine_ = now;
  }
  synclog::P_Gera_Log("Sessões encerradas por limite: " + std::to_string(count) + " nos últimos 60 s");
}

// Drops an address's entry when its count reaches zero, so perAddress_ holds only addresses that
// have live sessions. forgotten_ counts every removal, evictions included.
void SessionTable::Forget(Map::iterator it) {
  auto count = perAddress_.find(it->second->address());
  if (count != perAddress_.end() && --count->second == 0) perAddress_.erase(count);
  sessions_.erase(it);
  ++forgotten_;
}

std::shared_ptr<Session> SessionTable::Find(const std::string& id) {
  std::shared_ptr<Session> session;
  {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return nullptr;
    session = it->second;
    const auto now = SteadyClock::now();
    // A session with a call in flight is never idle. An idle hit is removed and destroyed, and the
    // caller gets nullptr, just as for an unknown id.
    if (!Idle(*session, now, timeout_)) {
      Touch(*session, now);
      session->reused.store(true);
      return session;
    }
    Forget(it);
  }
  metrics::CountSessionsExpired(1);
  DestroyModule(session);
  return nullptr;
}

void SessionTable::Close(const std::shared_ptr<Session>& session) {
  {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(session->id());
    // Only this exact object is removed. DestroyModule still runs when the session has already
    // left the table, and the closed flag makes a repeat a no-op.
    if (it != sessions_.end() && it->second == session) Forget(it);
  }
  DestroyModule(session);
}

std::size_t SessionTable::ExpireIdle() {
  std::vector<std::shared_ptr<Session>> expired, resting;
  {
    std::lock_guard lock(mutex_);
    const auto now = SteadyClock::now();
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      Session& session = *it->second;
      if (Idle(session, now, timeout_)) {
        expired.push_back(it->second);
        // The iterator is advanced before Forget erases the element it pointed to.
        auto gone = it++;
        Forget(gone);
        continue;
      }
      // Sessions past releaseAfter_ stay in the table; only their modules are asked to shrink.
      // released is set before posting, so later sweeps do not post again for the same idle spell.
      if (!session.released.load() && session.inFlight.load() == 0 &&
          now - SteadyClock::time_point(SteadyClock::duration(session.lastActivity.load())) > releaseAfter_) {
        resting.push_back(it->second);
      }
      ++it;
    }
  }
  for (const auto& session : expired) DestroyModule(session);
  for (const auto& session : resting) {
    session->released.store(true);
    // On the strand, so never while a call runs; a call queued meanwhile simply connects again.
    boost::asio::post(session->strand().executor, [session] {
      // Checked on the strand because the module may be absent, or DestroyModule may have been
      // requested meanwhile.
      if (session->module && !session->closed.load()) session->module->ReleaseIdle();
    });
  }
  metrics::CountSessionsExpired(expired.size());
  LogEvictions(SteadyClock::now());
  return expired.size();
}

void SessionTable::CloseAll() {
  std::unordered_map<std::string, std::shared_ptr<Session>> all;
  {
    std::lock_guard lock(mutex_);
    // The swap empties the table under the lock. These sessions skip Forget, so they are not
    // counted by closedCount.
    all.swap(sessions_);
    perAddress_.clear();
  }
  for (auto& [id, session] : all) DestroyModule(session);
}

void SessionTable::CancelRunningCalls() {
  // Under the table's lock: a session still in the table has not been handed to DestroyModule, so
  // its module outlives the call below.
  std::lock_guard lock(mutex_);
  for (auto& [id, session] : sessions_) {
    // null before the module exists and after DestroyModule has cleared it.
    if (SessionModule* module = session->cancellable.load()) module->CancelRunning();
  }
}

void SessionTable::Touch(Session& session, SteadyClock::time_point now) const {
  session.lastActivity.store(now.time_since_epoch().count());
}

std::chrono::milliseconds SessionTable::remaining(const Session& session) const {
  const SteadyClock::time_point last{SteadyClock::duration(session.lastActivity.load())};
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(last + timeout_ - SteadyClock::now());
  // Clamped at zero. For example, with a 20-minute timeout and the last activity 25 minutes ago,
  // -5 minutes becomes 0.
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

std::size_t SessionTable::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

std::vector<std::shared_ptr<Session>> SessionTable::List() const {
  std::vector<std::shared_ptr<Session>> list;
  std::lock_guard lock(mutex_);
  list.reserve(sessions_.size());
  for (const auto& [id, session] : sessions_) list.push_back(session);
  return list;
}

bool SessionTable::Idle(const Session& session, SteadyClock::time_point now, std::chrono::milliseconds after) const {
  if (!session.expires() || session.inFlight.load() > 0) return false;
  const SteadyClock::time_point last{SteadyClock::duration(session.lastActivity.load())};
  // A strict comparison: a session idle for exactly the timeout is not yet idle.
  return now - last > after;
}

void SessionTable::DestroyModule(const std::shared_ptr<Session>& session) {
  // Only the first caller posts the destruction; later calls from Find, Close, ExpireIdle or
  // CloseAll return here.
  if (session->closed.exchange(true)) return;
  // On the strand: after the calls already queued for the session.
  boost::asio::post(session->strand().executor, [session] {
    session->cancellable.store(nullptr);
    session->module.reset();
  });
}

std::string NewSessionId(std::string_view instance) {
  unsigned char bytes[16];
  // Throws instead of building an id from unfilled bytes.
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random source for session ids");
  static const char* digits = "0123456789abcdef";
  std::string id;
  // 32 hex characters for 16 bytes, plus one for the dot.
  id.reserve(instance.size() + 33);
  if (!instance.empty()) id.append(instance).push_back('.');
  for (unsigned char b : bytes) {
    // High nibble first, so each byte becomes two lowercase hex characters.
    id.push_back(digits[b >> 4]);
    id.push_back(digits[b & 15]);
  }
  return id;
}

std::string ShownSessionId(std::string_view id) {
  const std::size_t dot = id.find('.');
  // The prefix keeps everything up to and including the first dot, plus 8 more characters. For
  // "east.<32 hex>" that is "east." and 8 hex characters. Without a dot it is the first 8
  // characters, and substr clamps shorter ids.
  const std::size_t random = dot == std::string_view::npos ? 0 : dot + 1;
  return std::string(id.substr(0, random + 8));
}

}  // namespace rpc
