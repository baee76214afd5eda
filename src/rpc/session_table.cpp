#include "rpc/session_table.h"

#include <boost/asio/post.hpp>

#include <openssl/rand.h>

#include <stdexcept>

namespace rpc {

Session::Session(std::string id, WorkerStrand strand, bool expires)
    : id_(std::move(id)), strand_(std::move(strand)), expires_(expires) {}

SessionTable::SessionTable(boost::asio::thread_pool& workers, std::size_t maxSessions,
                           std::chrono::milliseconds timeout)
    : workers_(workers), maxSessions_(maxSessions), timeout_(timeout) {}

std::shared_ptr<Session> SessionTable::Create(bool expires) {
  auto session = std::make_shared<Session>(NewSessionId(), boost::asio::make_strand(workers_.get_executor()), expires);
  Touch(*session);
  std::lock_guard lock(mutex_);
  if (sessions_.size() >= maxSessions_) return nullptr;
  sessions_.emplace(session->id(), session);
  return session;
}

std::shared_ptr<Session> SessionTable::Find(const std::string& id) {
  std::shared_ptr<Session> session;
  {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return nullptr;
    session = it->second;
    if (!Idle(*session, SteadyClock::now())) {
      Touch(*session);
      return session;
    }
    sessions_.erase(it);
  }
  DestroyModule(session);
  return nullptr;
}

void SessionTable::Close(const std::shared_ptr<Session>& session) {
  {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(session->id());
    if (it != sessions_.end() && it->second == session) sessions_.erase(it);
  }
  DestroyModule(session);
}

std::size_t SessionTable::ExpireIdle() {
  std::vector<std::shared_ptr<Session>> expired;
  {
    std::lock_guard lock(mutex_);
    const auto now = SteadyClock::now();
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      if (Idle(*it->second, now)) {
        expired.push_back(it->second);
        it = sessions_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const auto& session : expired) DestroyModule(session);
  return expired.size();
}

void SessionTable::CloseAll() {
  std::unordered_map<std::string, std::shared_ptr<Session>> all;
  {
    std::lock_guard lock(mutex_);
    all.swap(sessions_);
  }
  for (auto& [id, session] : all) DestroyModule(session);
}

void SessionTable::Touch(Session& session) const {
  session.lastActivity.store(SteadyClock::now().time_since_epoch().count());
}

std::chrono::milliseconds SessionTable::remaining(const Session& session) const {
  const SteadyClock::time_point last{SteadyClock::duration(session.lastActivity.load())};
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(last + timeout_ - SteadyClock::now());
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

std::size_t SessionTable::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

bool SessionTable::Idle(const Session& session, SteadyClock::time_point now) const {
  if (!session.expires() || session.inFlight.load() > 0) return false;
  const SteadyClock::time_point last{SteadyClock::duration(session.lastActivity.load())};
  return now - last > timeout_;
}

void SessionTable::DestroyModule(const std::shared_ptr<Session>& session) {
  if (session->closed.exchange(true)) return;
  // On the strand: after the calls already queued for the session.
  boost::asio::post(session->strand(), [session] { session->module.reset(); });
}

std::string NewSessionId() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random source for session ids");
  static const char* digits = "0123456789abcdef";
  std::string id;
  id.reserve(32);
  for (unsigned char b : bytes) {
    id.push_back(digits[b >> 4]);
    id.push_back(digits[b & 15]);
  }
  return id;
}

}  // namespace rpc
