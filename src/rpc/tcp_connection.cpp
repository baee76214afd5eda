/*
 * Serves one TCP client. It reads length-prefixed frames through TcpFrameReader, parses each into
 * a request, and answers it before reading the next frame, so one request of the connection is
 * handled at a time. Until Trust succeeds, the preAuth_ timer limits the connection's life and
 * FrameLimit uses the pre-authentication size. Trust happens after valid credentials, or after the
 * first valid request when no user is configured, and it creates the connection's single
 * non-expiring session, which Close ends. Published methods go to RpcServer::Execute. Their
 * replies come back either as a whole body that Answer frames and writes, or as a producer that
 * AnswerProduced streams in pieces from the worker thread.
 */
#include "rpc/tcp_connection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <array>
#include <future>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "metrics/counters.h"
#include "rpc/catalogue.h"
#include "rpc/idle_watch.h"
#include "rpc/rpc_server.h"
#include "rpc/tcp_frame.h"
#include "text/ascii.h"

namespace rpc {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr const char* kSessionsFull = "Limite de sessões atingido; tente novamente mais tarde.";

// Stream is the plain socket, or a TLS stream over it when the server has a certificate.
template <class Stream>
class TcpConnection : public std::enable_shared_from_this<TcpConnection<Stream>> {
  // Any Stream other than the plain Socket is treated as TLS.
  static constexpr bool kTls = !std::is_same_v<Stream, Socket>;

 public:
  template <class... StreamArgs>
  explicit TcpConnection(RpcServer& server, StreamArgs&&... streamArgs)
      : server_(server),
        socket_(std::forward<StreamArgs>(streamArgs)...),
        idle_(Lowest().get_executor(), server.settings().idleConnectionTimeout),
        preAuth_(socket_.get_executor()) {}

  void Start() {
    auto self = this->shared_from_this();
    // The stop callback holds only a weak_ptr, so the server's tracking does not keep the
    // connection alive.
    server_.TrackConnection(self, [weak = std::weak_ptr<TcpConnection>(self)] {
      // An answer being written goes out first; the write's completion then closes.
      if (auto connection = weak.lock()) {
        asio::post(connection->socket_.get_executor(), [connection] {
          // While writing_ is set, the write's completion sees stopping() and closes instead.
          if (!connection->writing_) connection->Close();
        });
      }
    });
    asio::dispatch(socket_.get_executor(), [self] {
      self->idle_.Watch(self, &TcpConnection::Close);
      // A connection that has not proved itself within this time is closed, however it trickles bytes.
      self->preAuth_.expires_after(self->server_.settings().preAuthTimeout);
      // The wait holds a weak reference. Trust or Close cancel the timer, which completes with an
      // error code and does nothing.
      self->preAuth_.async_wait([weak = self->weak_from_this()](boost::system::error_code ec) {
        if (ec) return;
        if (auto connection = weak.lock(); connection && !connection->trusted_) connection->Close();
      });
      if constexpr (kTls) {
        // The handshake runs under the same time limit as the authentication.
        self->socket_.async_handshake(asio::ssl::stream_base::server, [self](boost::system::error_code ec) {
          if (ec) return self->Close();
          self->ReadHeader();
        });
      } else {
        self->ReadHeader();
      }
    });
  }

 private:
  // The raw TCP socket under any TLS layer, used for the peer endpoint, the idle watch's executor,
  // shutdown and close.
  Socket& Lowest() {
    if constexpr (kTls) {
      return socket_.next_layer();
    } else {
      return socket_;
    }
  }
  const Socket& Lowest() const {
    if constexpr (kTls) {
      return socket_.next_layer();
    } else {
      return socket_;
    }
  }

  std::size_t FrameLimit() const { return rpc::FrameLimit(server_.settings(), trusted_); }

  // Authenticated, or the first valid request when no authentication is configured: from here on the
  // connection has a session and the full frame size.
  std::string PeerAddress() const {
    boost::system::error_code ec;
    const auto peer = Lowest().remote_endpoint(ec);
    // On error the address is empty, so every such peer shares the same per-address session count
    // and login lockout entry.
    return ec ? std::string() : peer.address().to_string();
  }

  bool Trust() {
    session_ = server_.sessions().Create(false, PeerAddress());
    // nullptr from Create means no room could be made. The connection stays untrusted, and every
    // caller then answers and closes.
    if (!session_) return false;
    trusted_ = true;
    preAuth_.cancel();
    return true;
  }

  void ReadHeader() {
    if (closed_) return;
    idle_.Expect();
    const std::span<unsigned char> space = reader_.Space();
    // async_read waits until the whole space the reader offers is filled, while ReadBody accepts
    // whatever part arrives.
    asio::async_read(socket_, asio::buffer(space.data(), space.size()),
                     [self = this->shared_from_this()](boost::system::error_code ec, std::size_t bytes) {
                       metrics::CountBytesIn(bytes);
                       if (ec) return self->Close();
                       self->OnReceived(bytes);
                     });
  }

  void ReadBody() {
    const std::span<unsigned char> space = reader_.Space();
    socket_.async_read_some(asio::buffer(space.data(), space.size()),
                            [self = this->shared_from_this()](boost::system::error_code ec, std::size_t n) {
                              metrics::CountBytesIn(n);
                              if (ec) return self->Close();
                              self->OnReceived(n);
                            });
  }

  void OnReceived(std::size_t n) {
    // The reader decides what to do next from the bytes received so far and the current limit.
    switch (reader_.Received(n, FrameLimit())) {
      case TcpFrameReader::State::kHeader:
        return ReadHeader();
      case TcpFrameReader::State::kBody:
        return ReadBody();
      case TcpFrameReader::State::kTooLarge:
        return Answer(
            EncodeMessage("error", "Quadro maior que o limite de " + std::to_string(FrameLimit()) + " bytes.", {}),
            true);
      case TcpFrameReader::State::kFrame:
        // Paused so that a long-running call is not counted as an idle connection.
        idle_.Pause();
        return OnFrame(reader_.TakeBody());
    }
  }

  void OnFrame(std::string body) {
    if (server_.stopping()) return Answer(EncodeMessage("error", "Servidor em desligamento.", {}), true);
    std::string error;
    std::optional<TcpRequest> request = ParseTcpRequest(std::move(body), error);
    // A connection that starts with something that is not a request is not a client of ours.
    if (!request) return Answer(EncodeMessage("error", error, {}), !trusted_);
    if (request->kind == TcpRequest::Kind::Auth) {
      // A repeated login on a trusted connection is answered true without checking the credentials
      // again.
      if (trusted_) return Answer("{\"result\":[true]}", false);
      const std::string address = PeerAddress();
      if (const auto wait = server_.authFailures().WaitFor(address); wait.count() > 0) {
        return Answer(EncodeMessage("error",
                                    "Muitas tentativas de autenticação; tente novamente em " +
                                        std::to_string((wait.count() + 999) / 1000) + " s.",
                                    {}),
                      true);
      }
      if (!server_.CredentialsAccepted(request->user, request->password)) {
        server_.authFailures().Failed(address, "TCP");
        return Answer(EncodeMessage("error", "Usuário ou senha inválidos.", {}), true);
      }
      // Failures are cleared before the session is created, so a full table still closes the
      // connection but does not count as a failed login.
      server_.authFailures().Succeeded(address);
      if (!Trust()) return Answer(EncodeMessage("error", kSessionsFull, {}), true);
      return Answer("{\"result\":[true]}", false);
    }
    if (!trusted_) {
      if (server_.settings().authRequired())
        return Answer(EncodeMessage("error", "Autenticação necessária.", {}), true);
      if (!Trust()) return Answer(EncodeMessage("error", kSessionsFull, {}), true);
    }

    const JsonStyle style{request->ascii};
    // Answered inline without going through the session's call queue.
    if (text::EqualsIgnoreCase(request->className, "DSAdmin") &&
        text::EqualsIgnoreCase(request->methodName, "GetPlatformName")) {
      return Answer(EncodePlatformName(style), false);
    }
    const MethodSpec* method = FindPublishedMethod(request->className, request->methodName);
    if (method == nullptr) {
      // An unknown method is answered without closing the connection.
      return Answer(
          EncodeMessage("error", MethodNotFoundMessage(request->className, request->methodName, Transport::kTcp),
                        style),
          false);
    }
    // Moved into shared ownership so the binding lambda owns the request wherever Execute runs it.
    auto shared = std::make_shared<TcpRequest>(std::move(*request));
    server_.Execute(
        session_, *method, [method, shared] { return BindJsonCall(*method, *shared->params); },
        CallOptions{true, style},
        [self = this->shared_from_this()](Reply reply) {
          if (reply.produce) return self->AnswerProduced(reply.produce);
          // At once on the connection's own thread (a pure method); from a worker, handed over.
          asio::dispatch(self->socket_.get_executor(),
                         [self, body = std::move(reply.body)]() mutable { self->Answer(std::move(body), false); });
        });
  }

  // Runs on the worker thread of the call: every piece but the last goes as a continuation frame,
  // the last as an ordinary frame; each write is waited for before the next piece is produced.
  void AnswerProduced(const std::function<void(const JsonSink&)>& produce) {
    // Posted so that writing_ is set on the connection's executor, where the stop callback reads
    // it.
    asio::post(socket_.get_executor(), [self = this->shared_from_this()] { self->writing_ = true; });
    const auto send = [this](const std::string& body, bool more) {
      std::promise<boost::system::error_code> written;
      // body and written are captured by reference. send blocks on the future until the completion
      // handler sets it, so both stay in scope for the whole write.
      asio::post(socket_.get_executor(), [this, &body, &written, more] {
        if (closed_) return written.set_value(asio::error::operation_aborted);
        idle_.Expect();
        // The continuation mark is OR-ed into the length word of the header.
        producedHeader_ = FrameHeader(static_cast<std::uint32_t>(body.size()) | (more ? kContinuedFrame : 0));
        asio::async_write(socket_, std::array<asio::const_buffer, 2>{asio::buffer(producedHeader_), asio::buffer(body)},
                          [&written](boost::system::error_code ec, std::size_t bytes) {
                            metrics::CountBytesOut(bytes);
                            written.set_value(ec);
                          });
      });
      // A write error becomes an exception, which ends produce early and lands in the catch below.
      if (written.get_future().get()) throw std::runtime_error("the client is gone");
    };
    bool complete = false;
    try {
      // One piece is always held back. Pieces A, B and C go out as A (more), B (more), C (final).
      // Empty pieces are skipped, and a producer that yields nothing sends one empty final frame.
      std::string held;  // the last piece goes without the continuation mark
      produce([&](std::string_view piece) {
        if (piece.empty()) return;
        if (!held.empty()) send(held, true);
        held.assign(piece);
      });
      send(held, false);
      complete = true;
    } catch (const std::exception&) {
      // The answer broke after it began: the connection is cut, so the client never sees its end.
    }
    // Back on the connection's executor: a broken answer or a stopping server closes the
    // connection; otherwise the next frame is read.
    asio::post(socket_.get_executor(), [self = this->shared_from_this(), complete] {
      self->writing_ = false;
      if (!complete || self->server_.stopping()) return self->Close();
      self->ReadHeader();
    });
  }

  void Answer(std::string body, bool thenClose) {
    if (closed_) return;
    // Header and body are joined into one buffer. The handler captures it, so it lives until the
    // write completes.
    auto frame = std::make_shared<std::string>();
    const auto header = FrameHeader(static_cast<std::uint32_t>(body.size()));
    frame->reserve(header.size() + body.size());
    frame->append(reinterpret_cast<const char*>(header.data()), header.size());
    frame->append(body);
    idle_.Expect();
    writing_ = true;
    asio::async_write(
        socket_, asio::buffer(*frame),
        [self = this->shared_from_this(), frame, thenClose](boost::system::error_code ec, std::size_t bytes) {
          metrics::CountBytesOut(bytes);
          self->writing_ = false;
          // writing_ is cleared first, so a stop requested during the write is honoured here
          // through stopping().
          if (ec || thenClose || self->server_.stopping()) return self->Close();
          self->ReadHeader();
        });
  }

  void Close() {
    // Close can run from several paths (errors, the idle watch, the pre-auth timer, server stop),
    // and this guard makes the repeats no-ops.
    if (closed_) return;
    closed_ = true;
    idle_.Stop();
    preAuth_.cancel();
    boost::system::error_code ignored;
    Lowest().shutdown(tcp::socket::shutdown_both, ignored);
    Lowest().close(ignored);
    // One TCP connection is one session: it ends with the connection.
    if (session_) server_.sessions().Close(session_);
  }

  RpcServer& server_;
  Stream socket_;
  IdleWatch idle_;
  asio::steady_timer preAuth_;
  TcpFrameReader reader_;
  std::array<unsigned char, kFrameHeaderBytes> producedHeader_{};
  std::shared_ptr<Session> session_;
  bool trusted_ = false;
  bool writing_ = false;
  bool closed_ = false;
};

}  // namespace

// The presence of a TLS context selects which connection type is built; each starts itself and is
// owned by the shared_ptrs its handlers hold.
void StartTcpConnection(RpcServer& server, Socket socket, asio::ssl::context* tls) {
  if (tls != nullptr) {
    std::make_shared<TcpConnection<asio::ssl::stream<Socket>>>(server, std::move(socket), *tls)->Start();
  } else {
    std::make_shared<TcpConnection<Socket>>(server, std::move(socket))->Start();
  }
}

}  // namespace rpc
