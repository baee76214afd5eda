#include "rpc/rpc_server.h"

#include <malloc.h>
#include <openssl/crypto.h>
#include <boost/asio/defer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <exception>
#include <optional>
#include <thread>

#include "log/home_folder.h"
#include "log/monthly_log.h"
#include "metrics/counters.h"
#include "rpc/catalogue.h"
#include "rpc/http_connection.h"
#include "rpc/listener.h"
#include "rpc/tcp_connection.h"
#include "rpc/worker_pool.h"

namespace rpc {

namespace asio = boost::asio;

namespace {

std::vector<std::unique_ptr<asio::io_context>> MakeContexts(unsigned threads) {
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  for (unsigned i = 0; i < std::max(1u, threads); ++i) contexts.push_back(std::make_unique<asio::io_context>(1));
  return contexts;
}

}  // namespace

struct RpcServer::Io {
  Io(std::size_t workerThreads, unsigned ioThreads)
      : workers(std::make_unique<WorkerPool>(workerThreads)),
        contexts(MakeContexts(ioThreads)),
        first(*contexts.front()),
        sweepTimer(first) {}

  asio::io_context& Next() { return *contexts[next.fetch_add(1, std::memory_order_relaxed) % contexts.size()]; }

  // The pool outlives the io_context: handlers pending there may hold sessions with strands on it.
  std::unique_ptr<WorkerPool> workers;
  // One context per I/O thread, each run by its thread alone: connections are spread over them, and
  // the first also runs the listeners and the sweep timer.
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  asio::io_context& first;
  std::atomic<std::size_t> next{0};
  std::unique_ptr<asio::ssl::context> tls;
  std::unique_ptr<Listener> http;
  std::unique_ptr<Listener> tcp;
  asio::steady_timer sweepTimer;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::vector<std::thread> threads;
};

RpcServer::RpcServer(RpcSettings settings, const Registry& registry, ModuleFactory factory)
    : settings_(std::move(settings)),
      registry_(registry),
      factory_(std::move(factory)),
      io_(std::make_unique<Io>(settings_.workerPoolSize(), settings_.ioThreads)),
      sessions_(*io_->workers, settings_.maxSessions, settings_.maxSessionsPerAddress, settings_.sessionTimeout,
                settings_.databaseIdleTimeout, settings_.instance) {}

RpcServer::~RpcServer() { Stop(); }

void RpcServer::Start() {
  if (started_.load()) return;
  Io& io = *io_;
  // The TLS files are loaded before anything starts, so a server that cannot load them has nothing
  // to stop.
  if (settings_.tlsEnabled()) {
    io.tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
    io.tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                        asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
    const auto load = [](const std::string& file, const auto& step) {
      try {
        step();
      } catch (const boost::system::system_error& error) {
        throw TlsError(file + ": " + error.code().message());
      }
    };
    load(settings_.tlsCertificateFile, [&] { io.tls->use_certificate_chain_file(settings_.tlsCertificateFile); });
    load(settings_.tlsKeyFile, [&] { io.tls->use_private_key_file(settings_.tlsKeyFile, asio::ssl::context::pem); });
  }
  started_.store(true);
  const auto pick = [&io]() -> asio::io_context& { return io.Next(); };
  io.http = std::make_unique<Listener>(
      io.first, settings_.bindAddress, settings_.httpPort, pick,
      [this](Socket socket) { StartHttpConnection(*this, std::move(socket), io_->tls.get()); });
  if (settings_.tcpEnabled) {
    io.tcp = std::make_unique<Listener>(
        io.first, settings_.bindAddress, settings_.tcpPort, pick,
        [this](Socket socket) { StartTcpConnection(*this, std::move(socket), io_->tls.get()); });
  }
  io.http->Start();
  if (io.tcp) io.tcp->Start();
  ScheduleSweep();
  for (auto& context : io.contexts) {
    io.work.push_back(asio::make_work_guard(*context));
    io.threads.emplace_back([this, &context = *context] {
      context.run();
      std::lock_guard lock(ioMutex_);
      ++ioThreadsDone_;
      ioDone_.notify_all();
    });
  }
}

std::uint16_t RpcServer::httpPort() const { return io_->http ? io_->http->port() : 0; }
std::uint16_t RpcServer::tcpPort() const { return io_->tcp ? io_->tcp->port() : 0; }

bool RpcServer::CredentialsAccepted(std::string_view user, std::string_view password) const {
  if (!settings_.authRequired()) return true;
  const auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
  };
  const bool userOk = same(user, settings_.user);
  const bool passwordOk = same(password, settings_.password);
  return userOk && passwordOk;
}

namespace {

// The answer of a call whose body returned result (not a produced one).
Reply Answered(const Call& call, Result& result, const CallOptions& options) {
  if (AnswersRawStream(call.method(), options.jsonStream) && result.kind == ResultKind::Stream) {
    return {200, std::move(result.data), true};
  }
  return {200, EncodeResult(call, result, options.style)};
}

// The answer of a call whose binding or body threw. A device is shown no more of the server's disk
// than the paths under the home folder, relative to it.
Reply Failed(std::exception_ptr error, const CallOptions& options) {
  try {
    std::rethrow_exception(error);
  } catch (const Unavailable& e) {
    return {503, EncodeMessage("error", e.what(), options.style)};
  } catch (const std::exception& e) {
    return {500, EncodeMessage("error", synclog::RelativeToHome(e.what()), options.style)};
  } catch (...) {
    return {500, EncodeMessage("error", "Erro desconhecido.", options.style)};
  }
}

Reply SessionClosed(const CallOptions& options) {
  return {403, EncodeMessage("SessionExpired", "Sessão encerrada.", options.style)};
}

// The end of a call's unit of work, on the session's strand; the session table learns whether the
// module keeps a transaction open, before the call stops counting as in flight.
void EndCall(Session& session, bool failed) {
  session.module->EndCall(failed);
  session.inTransaction.store(session.module->InTransaction());
}

}  // namespace

// A call on its way through its session's queue, from arrival to answer.
struct RpcServer::PendingCall {
  std::function<Call()> bind;
  CallOptions options;
  std::function<void(Reply)> done;
  SteadyClock::time_point started = SteadyClock::now();
  // Kept until the answer is written: a produced answer still reads from the call and its result.
  std::optional<Call> call;
  Result result;
  bool produced = false;
};

void RpcServer::Execute(const std::shared_ptr<Session>& session, const MethodSpec& method, std::function<Call()> bind,
                        CallOptions options, std::function<void(Reply)> done) {
  // A pure method is answered at once, once the session's module exists: making the module (which
  // logs its creation) is the work of the session's first call, on its queue.
  if (registry_.IsPure(method) && session->cancellable.load() != nullptr) {
    return ExecutePure(session, std::move(bind), options, std::move(done));
  }
  session->inFlight.fetch_add(1);
  {
    std::lock_guard lock(inFlightMutex_);
    ++inFlight_;
  }
  auto pending = std::make_shared<PendingCall>();
  pending->bind = std::move(bind);
  pending->options = options;
  pending->done = std::move(done);
  session->Enqueue([this, session, pending] {
    asio::post(session->strand().executor, [this, session, pending] { StartCall(session, pending); });
  });
}

void RpcServer::StartCall(const std::shared_ptr<Session>& session, const std::shared_ptr<PendingCall>& pending) {
  const synclog::CallLines callLines;  // the call's log lines go to the file together
  if (session->closed.load()) return RunCall(session, pending, nullptr);
  session->released.store(false);
  try {
    pending->call.emplace(pending->bind());
    pending->call->SetOrigin({session->id(), session->address()});
    session->lastMethod.store(pending->call->method().name.c_str(), std::memory_order_relaxed);
    if (!session->module) {
      session->module = factory_();
      session->cancellable.store(session->module.get());
    }
    if (registry_.WaitsForModule(pending->call->method())) {
      // Granted by a call that ends on a worker, the call resumes on that same worker once it is
      // free (deferred to the worker's own queue) rather than waking another one.
      auto ready = [this, session, pending](std::exception_ptr error) {
        asio::defer(session->strand().executor, [this, session, pending, error] { RunCall(session, pending, error); });
      };
      // Put in line: the worker goes back to the pool, and the call resumes on the strand.
      if (!session->module->Admit(std::move(ready))) return;
    }
  } catch (...) {
    return RunCall(session, pending, std::current_exception());
  }
  RunCall(session, pending, nullptr);
}

void RpcServer::RunCall(const std::shared_ptr<Session>& session, const std::shared_ptr<PendingCall>& pending,
                        std::exception_ptr error) {
  const synclog::CallLines callLines;
  std::optional<Call>& call = pending->call;
  Result& result = pending->result;
  const CallOptions& options = pending->options;
  Reply reply;
  if (session->closed.load()) {
    reply = SessionClosed(options);
  } else {
    bool failed = true;
    try {
      if (error) std::rethrow_exception(error);
      result = registry_.Invoke(*session->module, *call);
      if (result.producer) {
        reply.produce = [pending, style = options.style](const JsonSink& sink) {
          sink(EncodeResultHead(*pending->call, style));
          pending->result.producer(style, sink);
          synclog::HandOverCallLines();  // in the file before the answer's end is sent
          sink("]}");
          pending->produced = true;
        };
      } else {
        reply = Answered(*call, result, options);
      }
      failed = false;
    } catch (...) {
      reply = Failed(std::current_exception(), options);
    }
    // The unit of work of the call ends here, before the session's next call can start (for a
    // produced answer, once it has been written).
    if (session->module && !reply.produce) EndCall(*session, failed);
  }
  const auto ended = SteadyClock::now();
  sessions_.Touch(*session, ended);
  const bool streamed = static_cast<bool>(reply.produce);
  if (!streamed) {
    Count(call ? &call->method() : nullptr, reply.status, reply.body, pending->started, ended);
    session->inFlight.fetch_sub(1);
    synclog::HandOverCallLines();  // every line of the call is in the file before its answer is sent
  }
  pending->done(std::move(reply));
  if (streamed) {
    result = Result{};  // releases what the producer held: its cursor, its transaction
    EndCall(*session, !pending->produced);
    const auto written = SteadyClock::now();
    Count(&call->method(), pending->produced ? 200 : 500, "Resposta interrompida.", pending->started, written);
    sessions_.Touch(*session, written);
    session->inFlight.fetch_sub(1);
  }
  {
    std::lock_guard lock(inFlightMutex_);
    --inFlight_;
  }
  inFlightDone_.notify_all();
  session->Finished();
}

void RpcServer::ExecutePure(const std::shared_ptr<Session>& session, std::function<Call()> bind, CallOptions options,
                            std::function<void(Reply)> done) {
  const auto started = SteadyClock::now();
  const synclog::CallLines callLines;
  std::optional<Call> call;
  Reply reply;
  if (session->closed.load()) {
    reply = SessionClosed(options);
  } else {
    try {
      call.emplace(bind());
      session->lastMethod.store(call->method().name.c_str(), std::memory_order_relaxed);
      Result result = registry_.InvokePure(*call);
      reply = Answered(*call, result, options);
    } catch (...) {
      reply = Failed(std::current_exception(), options);
    }
  }
  const auto ended = SteadyClock::now();
  sessions_.Touch(*session, ended);
  Count(call ? &call->method() : nullptr, reply.status, reply.body, started, ended);
  synclog::HandOverCallLines();
  done(std::move(reply));
}

void RpcServer::Count(const MethodSpec* method, int status, std::string_view body, SteadyClock::time_point started,
                      SteadyClock::time_point ended) {
  if (method == nullptr || !metrics::CountingEnabled()) return;
  const bool ok = status == 200;
  metrics::CountCall(MethodIndex(*method), ok ? metrics::Outcome::kOk : metrics::Outcome::kError, ended - started);
  if (!ok) metrics::RecordError(method->name, body);
}

void RpcServer::RunOnWorker(std::function<void()> job) {
  {
    std::lock_guard lock(inFlightMutex_);
    ++inFlight_;
  }
  asio::post(io_->workers->threads, [this, job = std::move(job)] {
    job();
    {
      std::lock_guard lock(inFlightMutex_);
      --inFlight_;
    }
    inFlightDone_.notify_all();
  });
}

void RpcServer::TrackConnection(std::weak_ptr<void> connection, std::function<void()> closer) {
  std::lock_guard lock(connectionsMutex_);
  std::erase_if(connections_, [](const auto& entry) { return entry.first.expired(); });
  connections_.emplace_back(std::move(connection), std::move(closer));
}

void RpcServer::ScheduleSweep() {
  const auto interval =
      std::clamp<std::chrono::milliseconds>(std::min(settings_.sessionTimeout, settings_.databaseIdleTimeout) / 4,
                                            std::chrono::milliseconds(50), std::chrono::milliseconds(30000));
  io_->sweepTimer.expires_after(interval);
  io_->sweepTimer.async_wait([this](boost::system::error_code ec) {
    if (ec || stopping_.load()) return;
    sessions_.ExpireIdle();
    GiveBackMemory();
    ScheduleSweep();
  });
}

void RpcServer::GiveBackMemory() {
  // Closed sessions free their modules and connections into the allocator's per-thread pools, which
  // keep the pages; after a wave of closes, hand the free pages back to the system.
  constexpr std::size_t kClosesBeforeTrim = 32;
  const std::size_t closed = sessions_.closedCount();
  if (closed - closedAtLastTrim_ < kClosesBeforeTrim) return;
  closedAtLastTrim_ = closed;
  // On a worker, after the modules already queued for destruction there.
  asio::post(io_->workers->threads, [] { malloc_trim(0); });
}

void RpcServer::WaitForCallsInFlight() {
  std::unique_lock lock(inFlightMutex_);
  inFlightDone_.wait_for(lock, settings_.drainTimeout, [this] { return inFlight_ == 0; });
}

void RpcServer::Stop() {
  if (!started_.load() || stopped_.exchange(true)) return;
  stopping_.store(true);
  Io& io = *io_;
  asio::post(io.first, [&io] { io.sweepTimer.cancel(); });
  if (io.http) io.http->Close();
  if (io.tcp) io.tcp->Close();

  WaitForCallsInFlight();
  bool drained;
  {
    std::lock_guard lock(inFlightMutex_);
    drained = inFlight_ == 0;
  }
  if (!drained) {
    // Statements still running would go on in the database after the process has gone: cancel
    // them, and give their calls a moment to answer with the error.
    sessions_.CancelRunningCalls();
    std::unique_lock lock(inFlightMutex_);
    drained = inFlightDone_.wait_for(lock, std::chrono::seconds(5), [this] { return inFlight_ == 0; });
  }

  // Session modules roll back what a call left open and give their connections back on their strands.
  sessions_.CloseAll();
  {
    std::lock_guard lock(connectionsMutex_);
    for (auto& [connection, closer] : connections_) {
      if (!connection.expired()) closer();
    }
    connections_.clear();
  }
  // Until here the I/O threads stay up even with nothing to wait for: answers of drained calls are
  // posted to them.
  for (std::size_t i = 0; i < io.contexts.size(); ++i) {
    asio::post(*io.contexts[i], [&io, i] { io.work[i].reset(); });
  }
  if (drained) {
    io.workers->threads.join();
  } else {
    // A call still runs past the drain time: leave its thread to the process exit.
    io.workers->threads.stop();
    (void)io.workers.release();
  }
  // Answers of the drained calls are still being written: the I/O threads end by themselves once
  // every connection has closed, or are stopped after a short grace.
  {
    std::unique_lock lock(ioMutex_);
    ioDone_.wait_for(lock, std::chrono::seconds(5), [this, &io] { return ioThreadsDone_ == io.threads.size(); });
  }
  for (auto& context : io.contexts) context->stop();
  for (std::thread& thread : io.threads) thread.join();
  io.threads.clear();
  // What the factory holds for the modules (the database connections resting in their pool) goes
  // with the last module.
  if (drained) factory_ = nullptr;
}

}  // namespace rpc
