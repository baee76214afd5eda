#include "session/server_methods.h"

#include <exception>

#include "log/monthly_log.h"

namespace session {

TServerMethods1::TServerMethods1(ModuleEnvironment environment) : environment_(std::move(environment)) {
  DSServerModuleCreate();
}

TServerMethods1::~TServerMethods1() {
  RollbackOpenTransaction();
  try {
    connection_.Disconnect();
  } catch (...) {
  }
}

void TServerMethods1::DSServerModuleCreate() {
  P_Gera_Log("ServerMethods - Criando FDPrincipal");
  try {
    connection_.Disconnect();
    credentials_ = environment_.credentials ? environment_.credentials() : config::ConnectionCredentials{};
    connection_.Connect(credentials_.database, credentials_.user, credentials_.password, environment_.connectOptions);
    FDConnectionAfterConnect();
    P_Gera_Log("ServerMethods - FDPrincipal conectado");
  } catch (const std::exception& e) {
    P_Gera_Log(std::string("Problema ao se conectar no banco de dados - FDConnection! Erro: ") + e.what());
  }
}

void TServerMethods1::P_Gera_Log(std::string_view vErro) const { synclog::P_Gera_Log_Sessao(vErro); }

db::Connection& TServerMethods1::FDConnection() {
  if (!connection_.connected()) {
    connection_.Connect(credentials_.database, credentials_.user, credentials_.password, environment_.connectOptions);
    FDConnectionAfterConnect();
  }
  return connection_;
}

bool TServerMethods1::connected() const { return connection_.connected(); }

void TServerMethods1::RollbackOpenTransaction() noexcept {
  try {
    if (connection_.connected() && connection_.inTransaction()) connection_.Rollback();
  } catch (...) {
  }
}

void TServerMethods1::EndCall(bool failed) noexcept {
  if (failed) RollbackOpenTransaction();
}

}  // namespace session
