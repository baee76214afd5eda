#include "rpc/tcp_connection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <future>
#include <memory>
#include <stdexcept>

#include "rpc/catalogue.h"
#include "rpc/rpc_server.h"
#include "rpc/tcp_frame.h"
#include "rpc/text.h"

namespace rpc {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

class TcpConnection : public std::enable_shared_from_this<TcpConnection> {
 public:
  TcpConnection(RpcServer& server, tcp::socket socket)
      : server_(server), socket_(std::move(socket)), idle_(socket_.get_executor()) {}

  void start() {
    auto self = shared_from_this();
    server_.trackConnection(self, [weak = std::weak_ptr<TcpConnection>(self)] {
      // An answer being written goes out first; the write's completion then closes.
      if (auto connection = weak.lock()) {
        asio::post(connection->socket_.get_executor(), [connection] {
          if (!connection->writing_) connection->close();
        });
      }
    });
    asio::dispatch(socket_.get_executor(), [self] {
      self->authenticated_ = !self->server_.settings().authRequired();
      self->session_ = self->server_.sessions().create(false);
      if (!self->session_) {
        return self->answer(encodeMessage("error", "Limite de sessões atingido; tente novamente mais tarde.", {}), true);
      }
      self->readHeader();
    });
  }

 private:
  void armIdleTimer() {
    idle_.expires_after(server_.settings().idleConnectionTimeout);
    idle_.async_wait([weak = weak_from_this()](boost::system::error_code ec) {
      if (ec) return;
      if (auto self = weak.lock()) self->close();
    });
  }

  void readHeader() {
    if (closed_) return;
    armIdleTimer();
    asio::async_read(socket_, asio::buffer(header_), [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
      if (ec) return self->close();
      const std::uint32_t length = frameLength(self->header_);
      if (length > self->server_.settings().maxBodyBytes) {
        return self->answer(encodeMessage("error", "Quadro maior que o limite de " +
                                                       std::to_string(self->server_.settings().maxBodyBytes) + " bytes.", {}),
                            true);
      }
      self->body_.assign(length, '\0');
      asio::async_read(self->socket_, asio::buffer(self->body_), [self](boost::system::error_code ec2, std::size_t) {
        if (ec2) return self->close();
        self->idle_.cancel();
        self->onFrame();
      });
    });
  }

  void onFrame() {
    if (server_.stopping()) return answer(encodeMessage("error", "Servidor em desligamento.", {}), true);
    std::string error;
    std::optional<TcpRequest> request = parseTcpRequest(body_, error);
    if (!request) return answer(encodeMessage("error", error, {}), false);
    if (request->kind == TcpRequest::Kind::Auth) {
      authenticated_ = server_.credentialsAccepted(request->user, request->password);
      if (!authenticated_) return answer(encodeMessage("error", "Usuário ou senha inválidos.", {}), true);
      return answer("{\"result\":[true]}", false);
    }
    if (!authenticated_) return answer(encodeMessage("error", "Autenticação necessária.", {}), true);

    const JsonStyle style{request->ascii};
    if (equalsIgnoreCase(request->className, "DSAdmin") && equalsIgnoreCase(request->methodName, "GetPlatformName")) {
      return answer(encodePlatformName(style), false);
    }
    const MethodSpec* method =
        equalsIgnoreCase(request->className, "TServerMethods1") ? findMethod(request->methodName) : nullptr;
    if (method == nullptr) {
      return answer(encodeMessage("error", "Método " + request->className + "." + request->methodName + " não encontrado.", style),
                    false);
    }
    auto shared = std::make_shared<TcpRequest>(std::move(*request));
    server_.execute(session_, [method, shared] { return bindJsonCall(*method, *shared->params); },
                    CallOptions{true, style}, [self = shared_from_this()](Reply reply) {
                      if (reply.produce) return self->answerProduced(reply.produce);
                      asio::post(self->socket_.get_executor(),
                                 [self, body = std::move(reply.body)]() mutable { self->answer(std::move(body), false); });
                    });
  }

  // Runs on the worker thread of the call: every piece but the last goes as a continuation frame,
  // the last as an ordinary frame; each write is waited for before the next piece is produced.
  void answerProduced(const std::function<void(const JsonSink&)>& produce) {
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->writing_ = true; });
    const auto send = [this](const std::string& body, bool more) {
      std::promise<boost::system::error_code> written;
      asio::post(socket_.get_executor(), [this, &body, &written, more] {
        if (closed_) return written.set_value(asio::error::operation_aborted);
        armIdleTimer();
        producedHeader_ = frameHeader(static_cast<std::uint32_t>(body.size()) | (more ? kContinuedFrame : 0));
        asio::async_write(socket_, std::array<asio::const_buffer, 2>{asio::buffer(producedHeader_), asio::buffer(body)},
                          [&written](boost::system::error_code ec, std::size_t) { written.set_value(ec); });
      });
      if (written.get_future().get()) throw std::runtime_error("the client is gone");
    };
    bool complete = false;
    try {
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
    asio::post(socket_.get_executor(), [self = shared_from_this(), complete] {
      self->writing_ = false;
      if (!complete || self->server_.stopping()) return self->close();
      self->readHeader();
    });
  }

  void answer(std::string body, bool thenClose) {
    if (closed_) return;
    auto frame = std::make_shared<std::string>();
    const auto header = frameHeader(static_cast<std::uint32_t>(body.size()));
    frame->reserve(header.size() + body.size());
    frame->append(reinterpret_cast<const char*>(header.data()), header.size());
    frame->append(body);
    armIdleTimer();
    writing_ = true;
    asio::async_write(socket_, asio::buffer(*frame), [self = shared_from_this(), frame, thenClose](boost::system::error_code ec, std::size_t) {
      self->writing_ = false;
      if (ec || thenClose || self->server_.stopping()) return self->close();
      self->readHeader();
    });
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    idle_.cancel();
    boost::system::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    // One TCP connection is one session: it ends with the connection.
    if (session_) server_.sessions().close(session_);
  }

  RpcServer& server_;
  tcp::socket socket_;
  asio::steady_timer idle_;
  std::array<unsigned char, kFrameHeaderBytes> header_{};
  std::array<unsigned char, kFrameHeaderBytes> producedHeader_{};
  std::string body_;
  std::shared_ptr<Session> session_;
  bool authenticated_ = false;
  bool writing_ = false;
  bool closed_ = false;
};

}  // namespace

void startTcpConnection(RpcServer& server, tcp::socket socket) {
  std::make_shared<TcpConnection>(server, std::move(socket))->start();
}

}  // namespace rpc
