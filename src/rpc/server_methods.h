#pragma once
// TServerMethods1: the session module. One instance per client session, created at the session's
// first call and destroyed when the session ends. It owns the session's own database connection and
// the state a session keeps between calls; the calls of one session reach it one at a time.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "config/credentials.h"
#include "db/connection.h"
#include "db/query.h"

namespace rpc {

struct ModuleEnvironment {
  // The connection values the session connects with: one consistent snapshot per call.
  std::function<config::ConnectionCredentials()> credentials;
  db::ConnectOptions connectOptions;
};

class TServerMethods1 {
 private:
  ModuleEnvironment environment_;
  config::ConnectionCredentials credentials_;
  db::Connection connection_;
  std::unordered_map<std::type_index, std::any> state_;

 public:
  // Runs DSServerModuleCreate: a connection that fails is logged and the module still serves.
  explicit TServerMethods1(ModuleEnvironment environment);
  // Rolls back an open transaction and closes the connection.
  ~TServerMethods1();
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

  // Rolls back a transaction a call left open. Used when a session ends or the server stops.
  void RollbackOpenTransaction() noexcept;

  // The order documents of the page the order history list returned last (read by the item list).
  struct PedidoRow {
    std::string TIPO;
    std::int64_t CODIGO = 0;
    std::int64_t SEQUENCIA = 0;
    std::int64_t CD_CLIENTE = 0;
  };
  std::vector<PedidoRow> CDSPedidos;

  // The module's shared queries on the session's connection; they keep their state between calls.
  db::Query QAux{connection_};
  db::Query QSQL{connection_};

  // Per-session state of a domain module (working tables, report objects...), created on first use
  // and kept until the session ends.
  template <class T>
  T& State() {
    std::any& slot = state_[std::type_index(typeid(T))];
    if (!slot.has_value()) slot = std::make_shared<T>();
    return *std::any_cast<std::shared_ptr<T>&>(slot);
  }

};

}  // namespace rpc
