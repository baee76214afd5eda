#pragma once
// TServerMethods1: the session module. One instance per client session, created at the session's
// first call and destroyed when the session ends. It owns the session's own database connection and
// the state a session keeps between calls; the calls of one session reach it one at a time.
#include <any>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "config/credentials.h"
#include "db/connection.h"
#include "db/query.h"
#include "rpc/session_module.h"

namespace session {

// The database connections the session modules of one server may hold at once.
class ConnectionBudget {
 public:
  explicit ConnectionBudget(std::size_t limit) : limit_(limit) {}
  // Takes one connection's share; false when every share is held.
  bool TryTake();
  void GiveBack();
  std::size_t held() const { return held_.load(); }
  std::size_t limit() const { return limit_; }

 private:
  const std::size_t limit_;
  std::atomic<std::size_t> held_{0};
};

struct ModuleEnvironment {
  // The connection values the session connects with: one consistent snapshot per call.
  std::function<config::ConnectionCredentials()> credentials;
  db::ConnectOptions connectOptions;
  // Shared by every module of the server; without one the modules connect without a cap.
  std::shared_ptr<ConnectionBudget> budget;
};

class TServerMethods1 final : public rpc::SessionModule {
 private:
  ModuleEnvironment environment_;
  config::ConnectionCredentials credentials_;
  db::Connection connection_;
  bool holdsShare_ = false;  // of the environment's budget
  std::chrono::steady_clock::time_point lastUse_{};
  std::unordered_map<std::type_index, std::any> state_;

  void Connect();
  void Disconnect() noexcept;

 public:
  // Keeps the connection values; the connection itself opens at the first call that needs it, so a
  // session that only calls methods without database work holds none.
  explicit TServerMethods1(ModuleEnvironment environment);
  // Rolls back an open transaction and closes the connection.
  ~TServerMethods1() override;
  TServerMethods1(const TServerMethods1&) = delete;
  TServerMethods1& operator=(const TServerMethods1&) = delete;

  // Connects (again): a connection that fails is logged and the module still serves.
  void DSServerModuleCreate();
  void FDConnectionAfterConnect() {}

  // The remote methods' log writer (" - Erro: " lines).
  void P_Gera_Log(std::string_view vErro) const;

  // The session's connection, connected: when it is not (never needed yet, creation failed, given
  // back while idle, lost) it is connected with the parameters kept from creation; a failure throws
  // db::Error, and rpc::Unavailable when the server already holds all the connections it may. A
  // connection that rested for a while is checked first: lost without an open transaction, it is
  // replaced silently; lost with one, the call fails saying so and the next call connects again.
  db::Connection& FDConnection();
  bool connected() const;

  // Rolls back a transaction a call left open. Used after a failed call, when a session ends and
  // when the server stops.
  void RollbackOpenTransaction() noexcept;

  // A failed call's open transaction is rolled back before the session's next call; a call that
  // succeeded keeps what it left open.
  void EndCall(bool failed) noexcept override;

  // Gives the connection back while the session rests, unless a transaction is open.
  void ReleaseIdle() noexcept override;
  bool InTransaction() const noexcept override;
  void CancelRunning() noexcept override { connection_.CancelRunning(); }

  // The module's shared queries on the session's connection; they keep their state between calls.
  db::Query QAux{connection_};
  db::Query QSQL{connection_};

  // The state a domain keeps for the session between calls (working tables, the last history page,
  // report objects...): one object per type, created on first use and kept until the session ends.
  // This is the only place a domain keeps per-session state.
  template <class T>
  T& State() {
    std::any& slot = state_[std::type_index(typeid(T))];
    if (!slot.has_value()) slot = std::make_shared<T>();
    return *std::any_cast<std::shared_ptr<T>&>(slot);
  }
};

}  // namespace session
