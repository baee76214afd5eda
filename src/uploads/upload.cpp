// The upload pattern: preparation, list, one transaction, the method's rule, the closing lines.
#include "uploads/upload.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "db/transaction.h"

namespace uploads {

namespace {

constexpr std::string_view kSavepoint = "UPLOAD_REGISTRO";

// A connection whose server side is gone (killed, restarted, network): the session reconnects on
// its next call instead of failing on the dead handle.
bool ConnectionLost(const db::Error& error) {
  const std::string& state = error.sqlstate();
  return state.rfind("08", 0) == 0 || state == "57P01" || state == "57P02" || state == "57P03";
}

void ForgetLostConnection(session::TServerMethods1& module, const std::exception& error) {
  const auto* dbError = dynamic_cast<const db::Error*>(&error);
  if (dbError == nullptr || !ConnectionLost(*dbError)) return;
  try {
    module.FDConnection().Disconnect();
  } catch (...) {
  }
}

}  // namespace

bool RunHooks(Context& context, bool committed) {
  if (context.hooksRun_) return committed;
  context.hooksRun_ = true;
  for (const auto& hook : committed ? context.afterCommit_ : context.onRollback_) {
    try {
      hook();
    } catch (const std::exception& e) {
      context.Log(std::string("Erro: ") + e.what());
    }
  }
  return committed;
}

void RunFailureHooks(Context& context) {
  std::vector<std::function<void()>> hooks;
  hooks.swap(context.onFailure_);
  for (const auto& hook : hooks) {
    try {
      hook();
    } catch (const std::exception& e) {
      context.Log(std::string("Erro: ") + e.what());
    }
  }
}

files::StagedFiles& Context::Files() {
  if (!files_) {
    files_ = std::make_unique<files::StagedFiles>();
    AfterCommit([this] { files_->Commit(); });
    OnRollback([this] { files_->Discard(); });
  }
  return *files_;
}

bool Context::Record(const std::function<void()>& work, const std::function<void(const db::Error&)>& onError) {
  db::Connection& conn = connection();
  const std::string name(kSavepoint);
  // On PostgreSQL the record before keeps its savepoint until this one is set, in the same round trip:
  // one subtransaction at a time and one round trip per record. Oracle has no RELEASE; a savepoint of
  // the same name simply moves on. Commit or rollback of the call ends whatever savepoint is left.
  if (savepointHeld_ && conn.dialect() == db::Dialect::kPostgres) {
    conn.ExecuteNative("RELEASE SAVEPOINT " + name + "; SAVEPOINT " + name);
  } else {
    conn.ExecuteNative("SAVEPOINT " + name);
  }
  savepointHeld_ = true;
  try {
    work();
  } catch (const db::Error& error) {
    if (ConnectionLost(error)) throw;
    conn.ExecuteNative("ROLLBACK TO SAVEPOINT " + name);
    onError(error);
    return false;
  }
  return true;
}

const transfer::Record& Present(const transfer::Record* record) {
  if (record == nullptr) throw std::runtime_error("Registro vazio (null) na lista recebida.");
  return *record;
}

bool Run(session::TServerMethods1& module, const Description& description, std::string json, Upload& upload) {
  Context context(module);
  context.Log(description.opening);

  std::unique_ptr<transfer::List> list;
  try {
    upload.Prepare(context);
    list = description.read(json);
    std::string().swap(json);  // the records hold what the work needs
  } catch (const std::exception& e) {
    RunFailureHooks(context);
    context.Log(std::string(description.method) + " - Erro:" + e.what());
    ForgetLostConnection(module, e);
    RunHooks(context, false);
    throw Aborted();
  }

  std::optional<db::Transaction> transaction;
  try {
    if (!list) {
      context.Log(description.noList);
      return RunHooks(context, false);
    }
    transaction.emplace(context.connection());
    Outcome outcome = upload.Work(context, *list);
    if (outcome.commit) {
      transaction->Commit();
      if (!outcome.successLine.empty()) context.Log(outcome.successLine);
    } else {
      transaction->Rollback();
    }
    list.reset();
    context.Log("Processo Finalizado.");
    context.Log(kSeparator);
    return RunHooks(context, outcome.commit);
  } catch (const std::exception& e) {
    RunFailureHooks(context);
    context.Log(std::string("Erro: ") + e.what());
    context.Log(kSeparator);
    list.reset();
    if (transaction) {
      try {
        transaction->Rollback();
      } catch (...) {
      }
    }
    ForgetLostConnection(module, e);
    return RunHooks(context, false);
  }
}

}  // namespace uploads
