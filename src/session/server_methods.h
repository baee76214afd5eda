#pragma once
// TServerMethods1: the session module. One instance per client session, created at the session's
// first call and destroyed when the session ends. It owns the session's own database connection and
// the state a session keeps between calls; the calls of one session reach it one at a time.
#include <any>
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

struct ModuleEnvironment {
  // The connection values the session connects with: one consistent snapshot per call.
  std::function<config::ConnectionCredentials()> credentials;
  db::ConnectOptions connectOptions;
};

class TServerMethods1 final : public rpc::SessionModule {
 private:
  ModuleEnvironment environment_;
  config::ConnectionCredentials credentials_;
  db::Connection connection_;
  std::unordered_map<std::type_index, std::any> state_;

 public:
  // Runs DSServerModuleCreate: a connection that fails is logged and the module still serves.
  explicit TServerMethods1(ModuleEnvironment environment);
  // Rolls back an open transaction and closes the connection.
  ~TServerMethods1() override;
  TServerMethods1(const TServerMethods1&) = delete;
  TServerMethods1& operator=(const TServerMethods1&) = delete;

  void DSServerModuleCreate();
  void FDConnectionAfterConnect() {}

  // The remote methods' log writer (" - Erro: " lines).
  void P_Gera_Log(std::string_view vErro) const;

  // The session's connection, connected: when it is not (creation failed, or it was closed) it is
  // connected again with the parameters kept from creation; a failure throws db::Error.
  db::Connection& FDConnection();
  bool connected() const;

  // Rolls back a transaction a call left open. Used after a failed call, when a session ends and
  // when the server stops.
  void RollbackOpenTransaction() noexcept;

  // A failed call's open transaction is rolled back before the session's next call; a call that
  // succeeded keeps what it left open.
  void EndCall(bool failed) noexcept override;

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
