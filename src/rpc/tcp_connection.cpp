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
#include "text/ascii.h"

namespace rpc {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

class TcpConnection : public std::enable_shared_from_this<TcpConnection> {
 public:
  TcpConnection(RpcServer& server, tcp::socket socket)
      : server_(server), socket_(std::move(socket)), idle_(socket_.get_executor()) {}

  void Start() {
    auto self = shared_from_this();
    server_.TrackConnection(self, [weak = std::weak_ptr<TcpConnection>(self)] {
      // An answer being written goes out first; the write's completion then closes.
      if (auto connection = weak.lock()) {
        asio::post(connection->socket_.get_executor(), [connection] {
          if (!connection->writing_) connection->Close();
        });
      }
    });
    asio::dispatch(socket_.get_executor(), [self] {
      self->authenticated_ = !self->server_.settings().authRequired();
      self->session_ = self->server_.sessions().Create(false);
      if (!self->session_) {
        return self->Answer(EncodeMessage("error", "Limite de sessões atingido; tente novamente mais tarde.", {}),
                            true);
      }
      self->ReadHeader();
    });
  }

 private:
  void ArmIdleTimer() {
    idle_.expires_after(server_.settings().idleConnectionTimeout);
    idle_.async_wait([weak = weak_from_this()](boost::system::error_code ec) {
      if (ec) return;
      if (auto self = weak.lock()) self->Close();
    });
  }

  void ReadHeader() {
    if (closed_) return;
    ArmIdleTimer();
    asio::async_read(
        socket_, asio::buffer(header_), [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
          if (ec) return self->Close();
          const std::uint32_t length = FrameLength(self->header_);
          if (length > self->server_.settings().maxBodyBytes) {
            return self->Answer(EncodeMessage("error",
                                              "Quadro maior que o limite de " +
                                                  std::to_string(self->server_.settings().maxBodyBytes) + " bytes.",
                                              {}),
                                true);
          }
          self->body_.assign(length, '\0');
          asio::async_read(self->socket_, asio::buffer(self->body_),
                           [self](boost::system::error_code ec2, std::size_t) {
                             if (ec2) return self->Close();
                             self->idle_.cancel();
                             self->OnFrame();
                           });
        });
  }

  void OnFrame() {
    if (server_.stopping()) return Answer(EncodeMessage("error", "Servidor em desligamento.", {}), true);
    std::string error;
    std::optional<TcpRequest> request = ParseTcpRequest(body_, error);
    if (!request) return Answer(EncodeMessage("error", error, {}), false);
    if (request->kind == TcpRequest::Kind::Auth) {
      authenticated_ = server_.CredentialsAccepted(request->user, request->password);
      if (!authenticated_) return Answer(EncodeMessage("error", "Usuário ou senha inválidos.", {}), true);
      return Answer("{\"result\":[true]}", false);
    }
    if (!authenticated_) return Answer(EncodeMessage("error", "Autenticação necessária.", {}), true);

    const JsonStyle style{request->ascii};
    if (text::EqualsIgnoreCase(request->className, "DSAdmin") &&
        text::EqualsIgnoreCase(request->methodName, "GetPlatformName")) {
      return Answer(EncodePlatformName(style), false);
    }
    const MethodSpec* method = FindPublishedMethod(request->className, request->methodName);
    if (method == nullptr) {
      return Answer(
          EncodeMessage("error", MethodNotFoundMessage(request->className, request->methodName, Transport::kTcp),
                        style),
          false);
    }
    auto shared = std::make_shared<TcpRequest>(std::move(*request));
    server_.Execute(
        session_, [method, shared] { return BindJsonCall(*method, *shared->params); }, CallOptions{true, style},
        [self = shared_from_this()](Reply reply) {
          if (reply.produce) return self->AnswerProduced(reply.produce);
          asio::post(self->socket_.get_executor(),
                     [self, body = std::move(reply.body)]() mutable { self->Answer(std::move(body), false); });
        });
  }

  // Runs on the worker thread of the call: every piece but the last goes as a continuation frame,
  // the last as an ordinary frame; each write is waited for before the next piece is produced.
  void AnswerProduced(const std::function<void(const JsonSink&)>& produce) {
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->writing_ = true; });
    const auto send = [this](const std::string& body, bool more) {
      std::promise<boost::system::error_code> written;
      asio::post(socket_.get_executor(), [this, &body, &written, more] {
        if (closed_) return written.set_value(asio::error::operation_aborted);
        ArmIdleTimer();
        producedHeader_ = FrameHeader(static_cast<std::uint32_t>(body.size()) | (more ? kContinuedFrame : 0));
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
      if (!complete || self->server_.stopping()) return self->Close();
      self->ReadHeader();
    });
  }

  void Answer(std::string body, bool thenClose) {
    if (closed_) return;
    auto frame = std::make_shared<std::string>();
    const auto header = FrameHeader(static_cast<std::uint32_t>(body.size()));
    frame->reserve(header.size() + body.size());
    frame->append(reinterpret_cast<const char*>(header.data()), header.size());
    frame->append(body);
    ArmIdleTimer();
    writing_ = true;
    asio::async_write(socket_, asio::buffer(*frame),
                      [self = shared_from_this(), frame, thenClose](boost::system::error_code ec, std::size_t) {
                        self->writing_ = false;
                        if (ec || thenClose || self->server_.stopping()) return self->Close();
                        self->ReadHeader();
                      });
  }

  void Close() {
    if (closed_) return;
    closed_ = true;
    idle_.cancel();
    boost::system::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    // One TCP connection is one session: it ends with the connection.
    if (session_) server_.sessions().Close(session_);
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

void StartTcpConnection(RpcServer& server, tcp::socket socket) {
  std::make_shared<TcpConnection>(server, std::move(socket))->Start();
}

}  // namespace rpc
