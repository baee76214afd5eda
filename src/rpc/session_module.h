#pragma once
// What the transport knows of a session's module: the object a session's calls run on, created at
// the session's first call and destroyed when the session ends. The transport never looks inside;
// the method bodies registered for it do.
#include <exception>
#include <functional>
#include <memory>

namespace rpc {

class SessionModule {
 public:
  virtual ~SessionModule() = default;
  // Runs on the session's strand before the body of a method registered to wait for its module
  // (Registry::Add with Admission::kWaitForModule), once the call's arguments are bound. True when the
  // body may run now. Otherwise the module has put the call in line for what it lacks (a database
  // connection): it calls ready exactly once, from any thread, when the body may run (nullptr) or
  // with the error the call ends with (the wait ran out); the transport then runs the body, or
  // answers the error, on the strand. Meanwhile no thread waits, and the session's later calls wait
  // behind this one.
  virtual bool Admit(std::function<void(std::exception_ptr error)> ready) {
    (void)ready;
    return true;
  }
  // Runs on the session's strand after every call, before the session's next one; `failed` when the
  // call ended in an error. Whatever a failed call left open is undone here.
  virtual void EndCall(bool failed) noexcept = 0;
  // Runs on the session's strand when the session has had no call for a while: a module gives back
  // what it can take again at its next call (its database connection, when no transaction is open).
  virtual void ReleaseIdle() noexcept {}
  // Runs on the session's strand after EndCall: whether the module keeps a database transaction open
  // until a later call. Such a session is never ended to make room for another.
  virtual bool InTransaction() const noexcept { return false; }
  // Runs on any thread while a call may be running on the strand: cancels what the call waits for in
  // the database (at shutdown, once the drain time is over).
  virtual void CancelRunning() noexcept {}
};

// Makes the module of a new session.
using ModuleFactory = std::function<std::unique_ptr<SessionModule>()>;

}  // namespace rpc
