// The upload pattern: preparation, list, one transaction, the method's rule, the closing lines.
#include "uploads/upload.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include <rapidjson/document.h>

#include "db/transaction.h"
#include "journal/journal.h"
#include "log/monthly_log.h"
#include "metrics/counters.h"
#include "rpc/json_text.h"
#include "rpc/session_table.h"
#include "transfer/json_reader.h"
#include "transfer/schema.h"

namespace uploads {

namespace {

constexpr std::string_view kSavepoint = "UPLOAD_REGISTRO";

thread_local std::int64_t resendOf = 0;

// How a call ended, for its journal row.
struct Ending {
  journal::Outcome outcome = journal::Outcome::kFailed;
  std::string error;
  std::string operatorCode;
};

// The name of the method's JSON input: every upload method has exactly one, its body.
const std::string& JsonInput(const rpc::MethodSpec& method) {
  for (const rpc::ArgSpec& arg : method.args)
    if (arg.type == rpc::ArgType::Json) return arg.name;
  throw std::logic_error(method.name + " não recebe JSON");
}

// The operator the device names: the first element of the list with a non-empty FCd_Operador.
std::string OperatorOf(const transfer::List& list) {
  for (const transfer::Record* record : list.items()) {
    if (record == nullptr) continue;
    const std::optional<std::size_t> field = transfer::FieldIndex(record->cls(), "FCd_Operador");
    if (field && !record->slot(*field).text.empty()) return record->slot(*field).text;
  }
  return {};
}

// The call's out arguments as a JSON object: {"vCodigoRetorno":101001}.
std::string OutValuesJson(const rpc::Call& call) {
  std::string json = "{";
  for (const rpc::ArgSpec& arg : call.method().args) {
    if (!arg.out) continue;
    if (json.size() > 1) json += ',';
    rpc::AppendJsonString(json, arg.name);
    json += ':' + std::to_string(call.Out(arg.name));
  }
  return json + "}";
}

// Gives the call the out values of an earlier identical call (written by OutValuesJson).
void SetOutValues(rpc::Call& call, std::string_view json) {
  rapidjson::Document document;
  document.Parse(json.data(), json.size());
  if (document.HasParseError() || !document.IsObject()) return;
  for (const auto& member : document.GetObject()) {
    const std::string name(member.name.GetString(), member.name.GetStringLength());
    if (member.value.IsInt64() && call.Has(name)) call.SetOut(name, member.value.GetInt64());
  }
}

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

namespace {

// Steps 1 to 10 of the frame; `ending` receives how the call ended for the journal.
// `parsed` is the request's text parsed in its own buffer `json`: both are freed once the list is
// read, before the work.
bool Frame(Context& context, const Description& description, std::string& json,
           std::unique_ptr<transfer::ParsedJSON>& parsed, Upload& upload, Ending& ending) {
  session::TServerMethods1& module = context.module();
  context.Log(description.opening);

  std::unique_ptr<transfer::List> list;
  try {
    upload.Prepare(context);
    list = parsed->Read(description.list);
    parsed.reset();
    std::string().swap(json);  // the records hold what the work needs
  } catch (const std::exception& e) {
    ending = {journal::Outcome::kAborted, e.what()};
    RunFailureHooks(context);
    context.Log(std::string(description.method) + " - Erro:" + e.what());
    ForgetLostConnection(module, e);
    RunHooks(context, false);
    throw Aborted();
  }

  std::optional<db::Transaction> transaction;
  try {
    if (!list) {
      ending = {journal::Outcome::kRolledBack, std::string(description.noList)};
      context.Log(description.noList);
      return RunHooks(context, false);
    }
    ending.operatorCode = OperatorOf(*list);
    transaction.emplace(context.connection());
    Outcome outcome = upload.Work(context, *list);
    if (outcome.commit) {
      transaction->Commit();
      ending.outcome = journal::Outcome::kCommitted;
      if (!outcome.successLine.empty()) context.Log(outcome.successLine);
    } else {
      transaction->Rollback();
      ending.outcome = journal::Outcome::kRolledBack;
    }
    list.reset();
    context.Log("Processo Finalizado.");
    context.Log(kSeparator);
    return RunHooks(context, outcome.commit);
  } catch (const std::exception& e) {
    ending.outcome = journal::Outcome::kFailed;
    ending.error = e.what();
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

}  // namespace

void Publish(rpc::Registry& registry, std::string_view method, session::MethodBody body) {
  session::Publish(registry, method, std::move(body), session::Database::kUsed, rpc::JsonBodyCheck::kByMethod);
}

ResendScope::ResendScope(std::int64_t journalRow) : previous_(resendOf) { resendOf = journalRow; }
ResendScope::~ResendScope() { resendOf = previous_; }

bool Run(session::TServerMethods1& module, rpc::Call& call, const Description& description, Upload& upload) {
  std::string json = call.TakeJson(JsonInput(call.method()));
  // Held for the whole call: the entry writes to it at the end.
  const std::shared_ptr<journal::Journal> uploadJournal = journal::ProcessJournal();
  std::optional<journal::Journal::Entry> entry;
  if (uploadJournal) {
    const journal::CallOrigin origin{std::string(description.method), rpc::ShownSessionId(call.origin().session),
                                     call.origin().address, resendOf};
    try {
      entry.emplace(uploadJournal->Begin(origin, json));
    } catch (const journal::StillRunning& e) {
      module.P_Gera_Log(std::string(description.method) + ": " + e.what());
      throw rpc::Unavailable(e.what());
    } catch (const std::exception&) {
      // The journal never fails an upload: the call runs unrecorded.
    }
    if (entry && entry->replay()) {
      const journal::StoredAnswer& replay = *entry->replay();
      SetOutValues(call, replay.outValues);
      module.P_Gera_Log("Reenvio de " + std::string(description.method) + " já gravado em " +
                        synclog::FormatTimestamp(replay.committedAt) + ": nada foi gravado de novo");
      metrics::CountUploadReplayed();
      return replay.answer;
    }
  }

  // The checks the request's body gets before its method runs, found in the parse that reads its list.
  auto parsed = std::make_unique<transfer::ParsedJSON>(json, text::kMaxJsonDepth);
  if (const auto verdict = parsed->verdict(); verdict != transfer::ParsedJSON::Verdict::kOk) {
    try {  // the errors the binding gives any other method's body
      if (verdict == transfer::ParsedJSON::Verdict::kHoldsNul) throw rpc::HoldsNulError(JsonInput(call.method()));
      rpc::ThrowUnlessValid(verdict == transfer::ParsedJSON::Verdict::kTooDeep ? rpc::JsonParse::kTooDeep
                                                                               : rpc::JsonParse::kInvalid);
    } catch (const rpc::CallError& refused) {
      if (entry) entry->Finish(journal::Outcome::kFailed, refused.what(), std::nullopt, "{}");
      throw;
    }
  }

  Context context(module);
  Ending ending;
  bool answer = false;
  try {
    answer = Frame(context, description, json, parsed, upload, ending);
  } catch (const Aborted&) {
    if (entry) {
      entry->SetOperator(std::move(ending.operatorCode));
      entry->Finish(journal::Outcome::kAborted, ending.error, std::nullopt, "{}");
    }
    throw;
  }
  if (answer)
    for (const auto& [name, value] : context.outValues_) call.SetOut(name, value);
  if (entry) {
    entry->SetOperator(std::move(ending.operatorCode));
    entry->Finish(ending.outcome, ending.error, answer, OutValuesJson(call));
  }
  return answer;
}

}  // namespace uploads
