#include "rpc/http_connection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <array>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>

#include "metrics/counters.h"
#include "rpc/gzip.h"
#include "rpc/http_handler.h"
#include "rpc/idle_watch.h"
#include "rpc/rpc_server.h"

namespace rpc {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

template <class Stream>
class HttpConnection : public std::enable_shared_from_this<HttpConnection<Stream>> {
 public:
  template <class... StreamArgs>
  HttpConnection(RpcServer& server, StreamArgs&&... streamArgs)
      : server_(server),
        stream_(std::forward<StreamArgs>(streamArgs)...),
        idle_(lowest().get_executor(), server.settings().idleConnectionTimeout) {}

  void Start() {
    boost::system::error_code ec;
    const auto endpoint = lowest().remote_endpoint(ec);
    if (!ec) peer_ = endpoint.address().to_string();
    auto self = this->shared_from_this();
    server_.TrackConnection(self, [weak = std::weak_ptr<HttpConnection>(self)] {
      if (auto connection = weak.lock()) {
        // A response being written goes out first; the write's completion then closes.
        asio::post(connection->stream_.get_executor(), [connection] {
          if (!connection->writing_) connection->Close();
        });
      }
    });
    asio::dispatch(stream_.get_executor(), [self] {
      self->idle_.Watch(self, &HttpConnection::Close);
      self->Handshake();
    });
  }

 private:
  Socket& lowest() { return beast::get_lowest_layer(stream_); }

  void Handshake() {
    if constexpr (std::is_same_v<Stream, beast::ssl_stream<Socket>>) {
      idle_.Expect();
      stream_.async_handshake(asio::ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
        if (ec) return self->Close();
        self->Read();
      });
    } else {
      Read();
    }
  }

  // Beast reads at most the free capacity of the buffer at a time, and the parser empties it into the
  // body after each read, so a buffer left at its first size reads a body 512 bytes per system call.
  // A request with a body gets a larger buffer for that request; an idle connection keeps a small one.
  static constexpr std::size_t kBodyReadSize = 64 * 1024;
  static constexpr std::size_t kIdleBufferSize = 4 * 1024;

  void Read() {
    if (closed_) return;
    if (buffer_.capacity() > kIdleBufferSize) buffer_.shrink_to_fit();
    parser_.emplace();
    LimitRequestParser(*parser_, server_.settings());
    idle_.Expect();
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = this->shared_from_this()](beast::error_code ec, std::size_t bytes) {
                              metrics::CountBytesIn(bytes);
                              if (ec || self->parser_->is_done()) return self->OnRead(ec);
                              self->ReadBody();
                            });
  }

  void ReadBody() {
    const auto length = parser_->content_length();
    if (parser_->chunked() || (length && *length > kIdleBufferSize)) buffer_.reserve(kBodyReadSize);
    http::async_read(stream_, buffer_, *parser_,
                     [self = this->shared_from_this()](beast::error_code ec, std::size_t bytes) {
                       metrics::CountBytesIn(bytes);
                       self->OnRead(ec);
                     });
  }

  void OnRead(beast::error_code ec) {
    if (ec == http::error::body_limit) {
      return AnswerAndClose(
          413, "Requisição maior que o limite de " + std::to_string(server_.settings().maxBodyBytes) + " bytes.");
    }
    if (ec == http::error::header_limit) return AnswerAndClose(431, "Cabeçalhos maiores que o limite.");
    if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted) {
      return Close();
    }
    if (ec) {
      if (ec.category() == http::make_error_code(http::error::bad_target).category())
        return AnswerAndClose(400, "Requisição HTTP inválida.");
      return Close();
    }
    HttpRequest request = parser_->release();
    // No deadline while the call runs; the idle timeout starts again with the answer's write.
    idle_.Pause();
    HandleHttpRequest(server_, std::move(request), peer_,
                      [self = this->shared_from_this()](HttpResponse&& response, HttpBodyProducer produce) {
                        if (produce) return self->WriteProduced(std::move(response), produce);
                        // Written at once when answered on the connection's own thread (a pure
                        // method, an error); from a worker, handed to the connection's thread.
                        auto shared = std::make_shared<Answer>(std::move(response));
                        asio::dispatch(self->stream_.get_executor(), [self, shared] { self->Write(shared); });
                      });
  }

  // Runs on the worker thread of the call: each write is handed to the connection's executor and
  // waited for, so the producer never runs ahead of the socket (one piece in memory at a time).
  template <class Write>
  beast::error_code awaitWrite(Write write) {
    std::promise<beast::error_code> written;
    asio::post(stream_.get_executor(), [this, &write, &written] {
      if (closed_) return written.set_value(asio::error::operation_aborted);
      idle_.Expect();
      write([&written](beast::error_code ec, std::size_t bytes) {
        metrics::CountBytesOut(bytes);
        written.set_value(ec);
      });
    });
    return written.get_future().get();
  }

  void WriteProduced(HttpResponse&& response, const HttpBodyProducer& produce) {
    const std::string head = response.Head();
    asio::post(stream_.get_executor(), [self = this->shared_from_this()] { self->writing_ = true; });
    std::optional<GzipStream> gzip;
    if (!response.Field("Content-Encoding").empty()) gzip.emplace();
    bool complete = false;
    try {
      if (awaitWrite([&](auto handler) { asio::async_write(stream_, asio::buffer(head), handler); })) {
        throw std::runtime_error("the client is gone");
      }
      const auto writeChunk = [this](std::string_view bytes) {
        if (bytes.empty()) return;
        const auto chunk = http::make_chunk(asio::buffer(bytes));
        if (awaitWrite([&](auto handler) { asio::async_write(stream_, chunk, handler); })) {
          throw std::runtime_error("the client is gone");
        }
      };
      produce([&](std::string_view piece) { gzip ? writeChunk(gzip->Add(piece)) : writeChunk(piece); });
      if (gzip) writeChunk(gzip->Finish());
      complete = !awaitWrite([&](auto handler) { asio::async_write(stream_, http::make_chunk_last(), handler); });
    } catch (const std::exception&) {
      // The answer broke after its head went out: the last chunk never comes, the client sees a cut.
    }
    asio::post(stream_.get_executor(), [self = this->shared_from_this(), complete, keepAlive = response.keepAlive()] {
      self->writing_ = false;
      if (!complete || !keepAlive || self->server_.stopping()) return self->Close();
      self->Read();
    });
  }

  void AnswerAndClose(int status, const std::string& message) {
    Write(std::make_shared<Answer>(HttpError(11, status, message)));
  }

  // The head goes out beside the body in one send; both live in the answer until it is written.
  struct Answer {
    explicit Answer(HttpResponse&& r) : response(std::move(r)), head(response.Head()) {}
    HttpResponse response;
    std::string head;
  };

  void Write(const std::shared_ptr<Answer>& answer) {
    if (closed_) return;
    writing_ = true;
    idle_.Expect();
    asio::async_write(
        stream_, std::array<asio::const_buffer, 2>{asio::buffer(answer->head), asio::buffer(answer->response.body())},
        [self = this->shared_from_this(), answer](beast::error_code ec, std::size_t written) {
          metrics::CountBytesOut(written);
          self->writing_ = false;
          if (ec || !answer->response.keepAlive() || self->server_.stopping()) return self->Close();
          self->Read();
        });
  }

  void Close() {
    if (closed_) return;
    closed_ = true;
    beast::error_code ignored;
    lowest().shutdown(Socket::shutdown_both, ignored);
    lowest().close(ignored);
    idle_.Stop();
  }

  RpcServer& server_;
  Stream stream_;
  std::string peer_;
  beast::flat_buffer buffer_;
  std::optional<HttpRequestParser> parser_;
  IdleWatch idle_;
  bool writing_ = false;
  bool closed_ = false;
};

}  // namespace

void StartHttpConnection(RpcServer& server, Socket socket, asio::ssl::context* tls) {
  if (tls != nullptr) {
    std::make_shared<HttpConnection<beast::ssl_stream<Socket>>>(server, std::move(socket), *tls)->Start();
  } else {
    std::make_shared<HttpConnection<Socket>>(server, std::move(socket))->Start();
  }
}

}  // namespace rpc
