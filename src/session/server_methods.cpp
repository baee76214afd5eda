#include "session/server_methods.h"

#include <exception>
#include <string>
#include <utility>

#include "db/error.h"
#include "log/monthly_log.h"
#include "rpc/call.h"

namespace session {

namespace {
// A connection used within this time is taken to be alive; the check costs one round trip.
constexpr std::chrono::seconds kCheckAfterRest{1};

std::shared_ptr<db::ConnectionPool> PoolOf(const ModuleEnvironment& environment) {
  if (environment.pool) return environment.pool;
  return db::ConnectionPool::Make({.maxConnections = 1});
}
}  // namespace

TServerMethods1::TServerMethods1(ModuleEnvironment environment)
    : environment_(std::move(environment)), pool_(PoolOf(environment_)) {
  P_Gera_Log("ServerMethods - Criando FDPrincipal");
  credentials_ = environment_.credentials ? environment_.credentials() : config::ConnectionCredentials{};
}

TServerMethods1::~TServerMethods1() {
  // A call still in line is answered (its session is gone) and leaves the line.
  if (grant_) pool_->CancelWait(waiter_);
  RollbackOpenTransaction();
  GiveBack();
}

void TServerMethods1::Attach(db::ConnectionPool::Lease lease) {
  std::lock_guard lock(connectionMutex_);
  lease_.emplace(std::move(lease));
  connection_.Swap(lease_->connection());
}

void TServerMethods1::GiveBack() noexcept {
  if (!lease_) return;
  {
    std::lock_guard lock(connectionMutex_);
    connection_.Swap(lease_->connection());
  }
  lease_.reset();  // the pool checks what it gets back
}

db::ConnectionPool::Lease TServerMethods1::Take() {
  if (std::shared_ptr<Grant> grant = std::exchange(grant_, nullptr)) {
    std::lock_guard lock(grant->mutex);
    if (grant->lease) return std::move(grant->lease);
  }
  if (db::ConnectionPool::Lease lease = pool_->TryTake()) return lease;
  db::ConnectionPool::Lease lease = pool_->TakeWaiting();
  if (!lease) throw rpc::Unavailable(std::string(kConnectionLimitMessage));
  return lease;
}

bool TServerMethods1::Admit(std::function<void(std::exception_ptr)> ready) {
  if (lease_) return true;
  if (db::ConnectionPool::Lease lease = pool_->TryTake()) {
    Attach(std::move(lease));
    return true;
  }
  auto grant = std::make_shared<Grant>();
  grant_ = grant;
  waiter_ = pool_->Wait([grant, ready = std::move(ready)](db::ConnectionPool::Lease lease) {
    const bool granted = static_cast<bool>(lease);
    {
      std::lock_guard lock(grant->mutex);
      grant->lease = std::move(lease);
    }
    ready(granted ? nullptr : std::make_exception_ptr(rpc::Unavailable(std::string(kConnectionLimitMessage))));
  });
  return false;
}

void TServerMethods1::Connect() {
  try {
    connection_.Connect(credentials_.database, credentials_.user, credentials_.password, environment_.connectOptions);
  } catch (const std::exception& e) {
    P_Gera_Log(std::string("Problema ao se conectar no banco de dados - FDConnection! Erro: ") + e.what());
    reached_ = false;
    CloseConnection();
    throw;
  }
  lease_->Opened(true);
  FDConnectionAfterConnect();
  if (!reached_) P_Gera_Log("ServerMethods - FDPrincipal conectado");
  reached_ = true;
}

void TServerMethods1::CloseConnection() noexcept {
  try {
    connection_.Disconnect();
  } catch (...) {
  }
  if (lease_) lease_->Opened(false);
}

void TServerMethods1::DSServerModuleCreate() {
  P_Gera_Log("ServerMethods - Criando FDPrincipal");
  try {
    credentials_ = environment_.credentials ? environment_.credentials() : config::ConnectionCredentials{};
    if (!lease_) Attach(Take());
    // A connection of its own, made anew with the values read now.
    CloseConnection();
    reached_ = false;
    Connect();
  } catch (const std::exception&) {
    // Logged by Connect; the module still serves and connects again at the next call that needs it.
  }
}

void TServerMethods1::P_Gera_Log(std::string_view vErro) const { synclog::P_Gera_Log_Sessao(vErro); }

db::Connection& TServerMethods1::FDConnection() {
  if (!lease_) Attach(Take());
  const auto now = db::ConnectionPool::Clock::now();
  if (connection_.connected() && (lease_->suspect() || now - lease_->lastUse() >= kCheckAfterRest) &&
      !connection_.Ping()) {
    const bool hadTransaction = connection_.inTransaction();
    CloseConnection();
    reached_ = false;
    pool_->SuspectResting();
    if (hadTransaction) {
      throw db::Error(
          "A conexão com o banco de dados foi perdida com uma transação aberta; o que a sessão não gravou foi "
          "desfeito. Repita a operação.");
    }
  }
  if (!connection_.connected()) Connect();
  lease_->Touch(now);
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
  grant_.reset();  // a grant the call did not use goes back with it
  if (!lease_) return;
  if (failed) {
    RollbackOpenTransaction();
    // A call that failed because the connection is gone (a database restart) leaves it behind, so
    // that the next call connects again however soon it comes.
    try {
      if (connection_.connected() && !connection_.Ping()) {
        CloseConnection();
        reached_ = false;
        pool_->SuspectResting();
      }
    } catch (...) {
      CloseConnection();
    }
  }
  if (InTransaction()) {
    lease_->Pin(true);
    return;
  }
  GiveBack();
}

bool TServerMethods1::InTransaction() const noexcept { return connection_.connected() && connection_.inTransaction(); }

void TServerMethods1::ReleaseIdle() noexcept {
  if (!InTransaction()) GiveBack();
}

void TServerMethods1::CancelRunning() noexcept {
  std::lock_guard lock(connectionMutex_);
  connection_.CancelRunning();
}

}  // namespace session
