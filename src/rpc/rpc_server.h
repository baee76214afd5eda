#pragma once
// The RPC server: the HTTP and TCP listeners and their connections on one io_context per I/O thread, the worker pool
// that runs the calls (the calls of one session one at a time, sessions in parallel; pure methods at once on the I/O
// thread) and the session table. Boost.Asio stays in the server's source: this header is what the
// service, the operations pages and the tests include.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "rpc/auth_failures.h"
#include "rpc/dispatch.h"
#include "rpc/pages.h"
#include "rpc/registry.h"
#include "rpc/session_module.h"
#include "rpc/session_table.h"
#include "rpc/settings.h"

namespace rpc {

// A transport-neutral answer: status 200 with a JSON body (or raw bytes), or an error status.
struct Reply {
  int status = 200;
  std::string body;
  bool rawBytes = false;
  // Set instead of body for an answer produced while it is sent (a 200 JSON answer): the transport
  // calls it on the thread that runs its done callback and returns from done once the answer is
  // complete or abandoned. It throws when the answer broke after it began: the transport then cuts
  // the connection, so that the client never takes a short answer for a whole one.
  std::function<void(const JsonSink& sink)> produce;
};

struct CallOptions {
  bool jsonStream = false;  // a lone stream answer as a JSON array instead of raw bytes
  JsonStyle style;
};

// The certificate or the private key of the TLS settings cannot be loaded (missing, unreadable, not
// PEM, or not a pair); the message names the file and OpenSSL's reason.
class TlsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RpcServer {
 public:
  RpcServer(RpcSettings settings, const Registry& registry, ModuleFactory factory);
  ~RpcServer();
  RpcServer(const RpcServer&) = delete;
  RpcServer& operator=(const RpcServer&) = delete;

  // Binds the listeners and starts serving; throws TlsError when the TLS files cannot be loaded, and
  // boost::system::system_error when a port cannot be bound.
  void Start();
  // Stops accepting, lets calls in flight finish within the drain time, rolls back open
  // transactions, destroys the session modules and closes every connection. Idempotent.
  void Stop();

  // The ports actually bound (useful when the settings ask for port 0).
  std::uint16_t httpPort() const;
  std::uint16_t tcpPort() const;

  const RpcSettings& settings() const { return settings_; }
  const Registry& registry() const { return registry_; }
  SessionTable& sessions() { return sessions_; }
  const SessionTable& sessions() const { return sessions_; }
  bool stopping() const { return stopping_.load(); }

  // True when no authentication is configured or the pair matches the configured one.
  bool CredentialsAccepted(std::string_view user, std::string_view password) const;
  // Refused logins by client address, which both transports consult before checking credentials.
  AuthFailures& authFailures() { return authFailures_; }

  // Runs a call on the session's strand: binds the inputs, creates the session module at the
  // session's first call, invokes the method and encodes the answer. done runs on a worker thread;
  // for a produced answer it drives reply.produce, and the call's unit of work ends after it.
  // A pure method (Registry::AddPure) of a session whose module exists is run at once on the calling
  // thread instead, and done with it.
  void Execute(const std::shared_ptr<Session>& session, const MethodSpec& method, std::function<Call()> bind,
               CallOptions options, std::function<void(Reply)> done);

  // The pages answered beside the remote methods; set before Start().
  void SetPages(std::shared_ptr<Pages> pages) { pages_ = std::move(pages); }
  Pages* pages() const { return pages_.get(); }
  // Runs job on a worker thread; Stop() waits for it like for a call.
  void RunOnWorker(std::function<void()> job);

  // Connections register so that stop() can close them.
  void TrackConnection(std::weak_ptr<void> connection, std::function<void()> closer);

 private:
  // The worker pool, the I/O contexts and their threads, the listeners, TLS and the sweep timer.
  struct Io;

  AuthFailures authFailures_;
  void ScheduleSweep();
  void GiveBackMemory();
  void WaitForCallsInFlight();
  struct PendingCall;
  // On the session's strand: binds the call, makes the module and has it admit the call.
  void StartCall(const std::shared_ptr<Session>& session, const std::shared_ptr<PendingCall>& pending);
  // On the session's strand: runs the body (or answers error), ends the unit of work and answers.
  void RunCall(const std::shared_ptr<Session>& session, const std::shared_ptr<PendingCall>& pending,
               std::exception_ptr error);
  void ExecutePure(const std::shared_ptr<Session>& session, std::function<Call()> bind, CallOptions options,
                   std::function<void(Reply)> done);
  // Counts a finished call (and keeps a failure's message) for the operations pages.
  static void Count(const MethodSpec* method, int status, std::string_view body, SteadyClock::time_point started,
                    SteadyClock::time_point ended);

  RpcSettings settings_;
  const Registry& registry_;
  ModuleFactory factory_;
  std::shared_ptr<Pages> pages_;
  std::unique_ptr<Io> io_;  // before the session table, whose strands live on its worker pool
  SessionTable sessions_;
  std::size_t closedAtLastTrim_ = 0;  // on the sweep's thread
  std::mutex ioMutex_;
  std::condition_variable ioDone_;
  std::size_t ioThreadsDone_ = 0;
  std::atomic<bool> started_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> stopped_{false};

  std::mutex inFlightMutex_;
  std::condition_variable inFlightDone_;
  int inFlight_ = 0;

  std::mutex connectionsMutex_;
  std::vector<std::pair<std::weak_ptr<void>, std::function<void()>>> connections_;
};

}  // namespace rpc
