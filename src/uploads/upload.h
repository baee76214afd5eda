// The upload mechanism: the one frame every Sincronizar... method runs in (contract: docs/uploads.md).
//
// A method describes its upload (texts and its list class) and writes its work as an Upload
// subclass: Prepare() creates the working objects (prepared procedures), Work() goes through the
// records and says whether the call commits. uploads::Run does the rest, in this order: the request
// body's checks in the parse of its list (a refused body gets the binding's error, nothing runs), opening
// line, Prepare, JSON to list (a failure of either logs "<method> - Erro:<message>" and ends the
// call with the silent abort error, before any transaction), the no-list line and false, one
// db::Transaction on the session's connection, Work, commit (then the method's success line) or
// rollback, "Processo Finalizado." and the separator, and the answer: true only when the call
// committed. Any error during the work logs "Erro: <message>" and the separator, rolls back and
// answers false.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/error.h"
#include "files/staged_files.h"
#include "rpc/call.h"
#include "session/methods.h"
#include "session/server_methods.h"
#include "transfer/record.h"

namespace uploads {

// The silent abort: the device receives a failed call and the log already says why.
class Aborted : public std::runtime_error {
 public:
  Aborted() : std::runtime_error("Operation aborted") {}
};

// What one upload method logs and reads.
struct Description {
  std::string_view method;   // "SincronizarPedido": the preparation error prefix "<method> - Erro:"
  std::string_view opening;  // the first line of the call
  std::string_view noList;   // logged when the JSON value gives no list (JSON null)
  // The class of the list the JSON input holds (TListaX of the method's unit); JSON null gives none.
  transfer::ClassId list;
};

// How the work ends: committed (then `successLine`, when not empty, is logged) or rolled back.
struct Outcome {
  bool commit = true;
  std::string successLine;
};

class Upload;

// What the work of one call sees: the session, its connection, the log, the per-record savepoint and
// the hooks the files module plugs into.
class Context {
 public:
  explicit Context(session::TServerMethods1& module) : module_(module) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  session::TServerMethods1& module() { return module_; }
  db::Connection& connection() { return module_.FDConnection(); }
  void Log(std::string_view text) const { module_.P_Gera_Log(text); }

  // Runs one record's work inside a savepoint. A database error rolls back to the savepoint, so the
  // records before and after it stay in the call's transaction, and is handed to `onError` (which
  // logs it as the method's text says); returns whether the record's work went through. Any other
  // error, and a failure to roll back to the savepoint (a lost connection), ends the call.
  bool Record(const std::function<void()>& work, const std::function<void(const db::Error&)>& onError);

  // Run exactly once when the call's transaction has committed, or once when it did not (rolled
  // back, or the call failed at any step, preparation included). Hooks run in registration order;
  // an error of a hook is logged ("Erro: <message>") and does not change the answer.
  void AfterCommit(std::function<void()> hook) { afterCommit_.push_back(std::move(hook)); }
  void OnRollback(std::function<void()> hook) { onRollback_.push_back(std::move(hook)); }
  // Run once when the call fails with an error (in preparation, reading the list, the work or the
  // commit), before the call's error line ("<method> - Erro:..." or "Erro: ..."), in registration
  // order; the rollback hooks run afterwards as usual. For what the log must say before the error
  // (the files the call had written). An error of such a hook is logged like a rollback hook's.
  void OnFailure(std::function<void()> hook) { onFailure_.push_back(std::move(hook)); }

  // The files this call writes (photos, signatures): each appears under its name only once the
  // call's transaction has committed; when it does not commit they are removed and every file an
  // earlier call stored stays as it was. A failure to move one into place after the commit is logged.
  files::StagedFiles& Files();

  // An out argument of the method (the order upload's vCodigoRetorno): the device gets it only when
  // the call commits; the last value set for a name counts.
  void SetOut(std::string_view name, std::int64_t value) { outValues_.emplace_back(name, value); }

 private:
  friend bool RunHooks(Context& context, bool committed);
  friend void RunFailureHooks(Context& context);
  friend bool Run(session::TServerMethods1&, rpc::Call&, const Description&, Upload&);
  session::TServerMethods1& module_;
  std::vector<std::function<void()>> afterCommit_;
  std::vector<std::function<void()>> onRollback_;
  std::vector<std::function<void()>> onFailure_;
  bool hooksRun_ = false;
  bool savepointHeld_ = false;  // a record's savepoint is still set (PostgreSQL releases it with the next)
  std::unique_ptr<files::StagedFiles> files_;
  std::vector<std::pair<std::string, std::int64_t>> outValues_;
};

// One upload method's working objects and per-record work.
class Upload {
 public:
  virtual ~Upload() = default;
  // Creates the working objects (queries, prepared procedures). An error aborts the call silently.
  virtual void Prepare(Context&) {}
  // Goes through the records of the list, inside the call's transaction.
  virtual Outcome Work(Context& context, transfer::List& list) = 0;
};

// A record of the list, refused ("Registro vazio (null) na lista recebida.") when the device sent a
// JSON null in its place: there is nothing to write, so the call rolls back and answers false.
const transfer::Record& Present(const transfer::Record* record);

// Runs the upload pattern on the call's one JSON input; the answer of the published method. The
// input's text is taken from the call (rpc::Call::TakeJson): the list is read in that buffer, which
// is freed before the work begins. The out values the work set (Context::SetOut) reach the call only
// when it commits. Every call is
// written to the upload journal (docs/journal.md) when the process has one: an identical call that
// already committed is answered from it without running again (its out values included), and one
// that is still running makes this one wait for its end (rpc::Unavailable when it does not end in
// time).
bool Run(session::TServerMethods1& module, rpc::Call& call, const Description& description, Upload& upload);

// Publishes an upload method, whose body runs Run: the request body reaches it as sent, and Run's parse
// of the list makes the checks the binding makes for other methods (rpc::JsonBodyCheck::kByMethod).
void Publish(rpc::Registry& registry, std::string_view method, session::MethodBody body);

// Calls run inside its scope on this thread are the administrator's resend of a journal row: the
// journal's new row names the old one.
class ResendScope {
 public:
  explicit ResendScope(std::int64_t journalRow);
  ~ResendScope();
  ResendScope(const ResendScope&) = delete;
  ResendScope& operator=(const ResendScope&) = delete;

 private:
  std::int64_t previous_;
};

// The separator line that ends every upload's log.
inline constexpr std::string_view kSeparator = "----------------------------";

}  // namespace uploads
