#pragma once
// TServerMethods1: the session module. One instance per client session, created at the session's
// first call and destroyed when the session ends. It keeps the state a session keeps between calls;
// the calls of one session reach it one at a time. Its database connection comes from the server's
// pool: a call that works on the database takes one before its body runs and gives it back when it
// ends, unless it leaves a transaction open, which keeps the connection with the session until the
// transaction ends (docs/database.md, "Connections of the sessions").
#include <any>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "config/credentials.h"
#include "db/connection.h"
#include "db/connection_pool.h"
#include "db/query.h"
#include "rpc/session_module.h"

namespace session {

struct ModuleEnvironment {
  // The connection values the session connects with: one consistent snapshot per call.
  std::function<config::ConnectionCredentials()> credentials;
  db::ConnectOptions connectOptions;
  // The connections every module of the server shares; without one a module keeps a pool of one
  // connection of its own (a module used in-process, outside a server).
  std::shared_ptr<db::ConnectionPool> pool;
};

// The answer of a call that waited its whole time for a database connection (503).
inline constexpr std::string_view kConnectionLimitMessage =
    "Limite de conexões do servidor com o banco de dados atingido; tente novamente mais tarde.";

class TServerMethods1 final : public rpc::SessionModule {
 private:
  // A grant of the pool that arrives on another thread while the call waits on no thread.
  struct Grant {
    std::mutex mutex;
    db::ConnectionPool::Lease lease;
    bool answered = false;
  };

  ModuleEnvironment environment_;
  std::shared_ptr<db::ConnectionPool> pool_;
  config::ConnectionCredentials credentials_;
  // The object the module's queries are bound to; it holds the lent connection while the module has
  // one (db::Connection::Swap), and nothing in between.
  db::Connection connection_;
  std::optional<db::ConnectionPool::Lease> lease_;
  std::shared_ptr<Grant> grant_;
  std::uint64_t waiter_ = 0;
  // Guards the exchange of connections against CancelRunning from another thread.
  mutable std::mutex connectionMutex_;
  // The session reached the database: "FDPrincipal conectado" was logged and no failure since.
  bool reached_ = false;
  std::unordered_map<std::type_index, std::any> state_;

  // The connection granted to the call, else one taken from the pool, waiting in line if need be.
  db::ConnectionPool::Lease Take();
  void Attach(db::ConnectionPool::Lease lease);
  void GiveBack() noexcept;
  void Connect();
  void CloseConnection() noexcept;

 public:
  // Keeps the connection values; a connection is taken at the first call that needs one, so a
  // session that only calls methods without database work holds none.
  explicit TServerMethods1(ModuleEnvironment environment);
  // Rolls back an open transaction and gives the connection back.
  ~TServerMethods1() override;
  TServerMethods1(const TServerMethods1&) = delete;
  TServerMethods1& operator=(const TServerMethods1&) = delete;

  // Connects (again): a connection that fails is logged and the module still serves.
  void DSServerModuleCreate();
  void FDConnectionAfterConnect() {}

  // The remote methods' log writer (" - Erro: " lines).
  void P_Gera_Log(std::string_view vErro) const;

  // The call's connection, connected. Without one yet it is the one the pool granted the call, else
  // taken from the pool (waiting in line when the call came outside the transport's admission). A
  // connection new to the pool is connected with the values kept from creation, logging "FDPrincipal
  // conectado" when the session had not reached the database yet or failed since; a failure is logged
  // and throws db::Error. A connection that rested for a while, or rested while another was found
  // lost, is checked first: lost without an open transaction, it is replaced silently; lost with one,
  // the call fails saying so and the next call connects again. Throws rpc::Unavailable when the wait
  // for a connection ran out.
  db::Connection& FDConnection();
  bool connected() const;

  // Rolls back a transaction a call left open. Used after a failed call, when a session ends and
  // when the server stops.
  void RollbackOpenTransaction() noexcept;

  // Puts the call in line for a connection unless the module holds one (an open transaction) or one
  // is free at once.
  bool Admit(std::function<void(std::exception_ptr)> ready) override;

  // A failed call's open transaction is rolled back. The connection goes back to the pool unless the
  // call left a transaction open.
  void EndCall(bool failed) noexcept override;

  // Gives a connection still held back while the session rests, unless a transaction is open.
  void ReleaseIdle() noexcept override;
  bool InTransaction() const noexcept override;
  void CancelRunning() noexcept override;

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
