#include "session/server_methods.h"

#include <exception>

#include "db/error.h"
#include "log/monthly_log.h"
#include "rpc/call.h"

namespace session {

bool ConnectionBudget::TryTake() {
  std::size_t held = held_.load();
  do {
    if (held >= limit_) return false;
  } while (!held_.compare_exchange_weak(held, held + 1));
  return true;
}

void ConnectionBudget::GiveBack() { held_.fetch_sub(1); }

TServerMethods1::TServerMethods1(ModuleEnvironment environment) : environment_(std::move(environment)) {
  P_Gera_Log("ServerMethods - Criando FDPrincipal");
  credentials_ = environment_.credentials ? environment_.credentials() : config::ConnectionCredentials{};
}

TServerMethods1::~TServerMethods1() {
  RollbackOpenTransaction();
  Disconnect();
}

void TServerMethods1::Connect() {
  if (!holdsShare_) {
    if (environment_.budget && !environment_.budget->TryTake()) {
      throw rpc::Unavailable(
          "Limite de conexões do servidor com o banco de dados atingido; tente novamente mais tarde.");
    }
    holdsShare_ = true;
  }
  try {
    connection_.Connect(credentials_.database, credentials_.user, credentials_.password, environment_.connectOptions);
  } catch (const std::exception& e) {
    P_Gera_Log(std::string("Problema ao se conectar no banco de dados - FDConnection! Erro: ") + e.what());
    Disconnect();
    throw;
  }
  FDConnectionAfterConnect();
  P_Gera_Log("ServerMethods - FDPrincipal conectado");
}

void TServerMethods1::Disconnect() noexcept {
  try {
    connection_.Disconnect();
  } catch (...) {
  }
  if (holdsShare_ && environment_.budget) environment_.budget->GiveBack();
  holdsShare_ = false;
}

void TServerMethods1::DSServerModuleCreate() {
  P_Gera_Log("ServerMethods - Criando FDPrincipal");
  try {
    Disconnect();
    credentials_ = environment_.credentials ? environment_.credentials() : config::ConnectionCredentials{};
    Connect();
  } catch (const std::exception&) {
    // Logged by Connect; the module still serves and connects again at the next call that needs it.
  }
}

void TServerMethods1::P_Gera_Log(std::string_view vErro) const { synclog::P_Gera_Log_Sessao(vErro); }

namespace {
// A connection used within this time is taken to be alive; the check costs one round trip.
constexpr std::chrono::seconds kCheckAfterRest{1};
}  // namespace

db::Connection& TServerMethods1::FDConnection() {
  const auto now = std::chrono::steady_clock::now();
  if (connection_.connected() && now - lastUse_ >= kCheckAfterRest && !connection_.Ping()) {
    const bool hadTransaction = connection_.inTransaction();
    Disconnect();
    if (hadTransaction) {
      throw db::Error(
          "A conexão com o banco de dados foi perdida com uma transação aberta; o que a sessão não gravou foi "
          "desfeito. Repita a operação.");
    }
  }
  if (!connection_.connected()) Connect();
  lastUse_ = now;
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
  if (!failed) return;
  RollbackOpenTransaction();
  // A call that failed because the connection is gone (a database restart) leaves it behind, so that
  // the next call connects again however soon it comes.
  try {
    if (connection_.connected() && !connection_.Ping()) Disconnect();
  } catch (...) {
    Disconnect();
  }
}

bool TServerMethods1::InTransaction() const noexcept { return connection_.connected() && connection_.inTransaction(); }

void TServerMethods1::ReleaseIdle() noexcept {
  if (connection_.connected() && connection_.inTransaction()) return;
  Disconnect();
}

}  // namespace session
