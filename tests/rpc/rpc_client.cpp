#include "rpc_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <algorithm>
#include <cctype>

namespace rpctest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

std::string HttpReply::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

std::string HttpReply::sessionId() const {
  const std::string pragma = header("pragma");
  const std::size_t start = pragma.find("dssession=");
  if (start == std::string::npos) return {};
  const std::size_t end = pragma.find(',', start);
  return pragma.substr(start + 10, end == std::string::npos ? std::string::npos : end - start - 10);
}

struct HttpClient::Connection {
  Connection(std::uint16_t serverPort, bool useTls) : port(serverPort), tls(useTls) {
    if (tls) {
      sslContext = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
      sslContext->set_verify_mode(asio::ssl::verify_none);
    }
  }

  void Connect() {
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    buffer.clear();
    const auto from = [this](tcp::socket& socket) {
      if (localAddress.empty()) return;
      socket.open(tcp::v4());
      socket.bind(tcp::endpoint(asio::ip::make_address(localAddress), 0));
    };
    if (tls) {
      secure = std::make_unique<beast::ssl_stream<beast::tcp_stream>>(io, *sslContext);
      from(beast::get_lowest_layer(*secure).socket());
      beast::get_lowest_layer(*secure).connect(endpoint);
      secure->handshake(asio::ssl::stream_base::client);
    } else {
      plain = std::make_unique<beast::tcp_stream>(io);
      from(plain->socket());
      plain->connect(endpoint);
      plain->socket().set_option(tcp::no_delay(true));
    }
  }

  void Drop() {
    plain.reset();
    secure.reset();
  }

  std::uint16_t port;
  bool tls;
  std::string localAddress;
  asio::io_context io;
  std::unique_ptr<asio::ssl::context> sslContext;
  std::unique_ptr<beast::tcp_stream> plain;
  std::unique_ptr<beast::ssl_stream<beast::tcp_stream>> secure;
  beast::flat_buffer buffer;
};

HttpClient::HttpClient(std::uint16_t port, bool tls) : connection_(std::make_unique<Connection>(port, tls)) {}

HttpClient::~HttpClient() = default;

void HttpClient::ConnectFrom(const std::string& localAddress) {
  connection_->localAddress = localAddress;
  connection_->Drop();
}

namespace {

template <class Stream>
HttpReply ReadReply(Stream& stream, beast::flat_buffer& buffer) {
  http::response_parser<http::string_body> parser;
  parser.body_limit(1u << 30);
  http::read(stream, buffer, parser);
  auto& response = parser.get();
  HttpReply reply;
  reply.status = static_cast<int>(response.result_int());
  reply.body = std::move(response.body());
  reply.keepAlive = response.keep_alive();
  for (const auto& field : response) {
    std::string name(field.name_string());
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    reply.headers[name] = std::string(field.value());
  }
  return reply;
}

}  // namespace

HttpReply HttpClient::Request(const std::string& verb, const std::string& target, const std::string& body,
                              const std::map<std::string, std::string>& headers) {
  // The body is sent from the caller's string, not copied into the request: a benchmark's upload of
  // many megabytes measures the server, not a copy made by its client.
  http::request<http::span_body<const char>> req{http::string_to_verb(verb), target, 11};
  req.set(http::field::host, "127.0.0.1");
  req.keep_alive(true);
  if (!session.empty()) req.set(http::field::pragma, "dssession=" + session);
  for (const auto& [name, value] : headers) req.set(name, value);
  req.body() = boost::beast::span<const char>(body.data(), body.size());
  req.prepare_payload();
  Connection& c = *connection_;
  for (int attempt = 0;; ++attempt) {
    try {
      if (!c.plain && !c.secure) c.Connect();
      HttpReply reply;
      if (c.tls) {
        http::write(*c.secure, req);
        reply = ReadReply(*c.secure, c.buffer);
      } else {
        http::write(*c.plain, req);
        reply = ReadReply(*c.plain, c.buffer);
      }
      if (!reply.keepAlive) c.Drop();
      const std::string id = reply.sessionId();
      if (!id.empty()) session = id;
      return reply;
    } catch (const boost::system::system_error&) {
      c.Drop();
      if (attempt == 1) throw;
    }
  }
}

HttpReply HttpClient::raw(const std::string& bytes) {
  Connection& c = *connection_;
  c.plain.reset();
  c.Connect();
  asio::write(c.plain->socket(), asio::buffer(bytes));
  HttpReply reply = ReadReply(*c.plain, c.buffer);
  c.plain.reset();
  return reply;
}

struct TcpClient::Connection {
  explicit Connection(bool tls) : socket(io) {
    if (tls) {
      sslContext = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
      sslContext->set_verify_mode(asio::ssl::verify_none);
      secure = std::make_unique<asio::ssl::stream<tcp::socket&>>(socket, *sslContext);
    }
  }

  // Runs io on the TLS stream when there is one, else on the socket.
  template <class Operation>
  auto On(Operation operation) {
    return secure ? operation(*secure) : operation(socket);
  }

  asio::io_context io;
  tcp::socket socket;
  std::unique_ptr<asio::ssl::context> sslContext;
  std::unique_ptr<asio::ssl::stream<tcp::socket&>> secure;
};

TcpClient::TcpClient(std::uint16_t port, bool tls) : connection_(std::make_unique<Connection>(tls)) {
  connection_->socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  if (tls) connection_->secure->handshake(asio::ssl::stream_base::client);
}

TcpClient::~TcpClient() = default;

std::optional<std::string> TcpClient::Call(const std::string& json) {
  std::string frame(4, '\0');
  const auto length = static_cast<std::uint32_t>(json.size());
  frame[0] = static_cast<char>(length >> 24);
  frame[1] = static_cast<char>(length >> 16);
  frame[2] = static_cast<char>(length >> 8);
  frame[3] = static_cast<char>(length);
  return raw(frame + json);
}

bool TcpClient::Send(const std::string& bytes) {
  boost::system::error_code ec;
  connection_->On([&](auto& stream) { return asio::write(stream, asio::buffer(bytes), ec); });
  return !ec;
}

std::optional<std::string> TcpClient::raw(const std::string& bytes) {
  if (!Send(bytes)) return std::nullopt;
  std::string answer;
  for (;;) {
    unsigned char header[4];
    boost::system::error_code ec;
    connection_->On([&](auto& stream) { return asio::read(stream, asio::buffer(header), ec); });
    if (ec) return std::nullopt;
    const std::uint32_t word = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                               (std::uint32_t{header[2]} << 8) | header[3];
    // The top bit marks a part of an answer that more frames continue.
    const std::uint32_t length = word & 0x7fffffffu;
    const std::size_t start = answer.size();
    answer.resize(start + length);
    connection_->On([&](auto& stream) { return asio::read(stream, asio::buffer(answer.data() + start, length), ec); });
    if (ec) return std::nullopt;
    if ((word & 0x80000000u) == 0) return answer;
  }
}

void TcpClient::Close() {
  boost::system::error_code ignored;
  connection_->socket.close(ignored);
}

ClosedExchange ExchangeUntilClosed(std::uint16_t port, const std::string& bytes) {
  asio::io_context io;
  tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"), port});
  asio::write(socket, asio::buffer(bytes));
  ClosedExchange exchange;
  boost::system::error_code ec;
  asio::read(socket, asio::dynamic_buffer(exchange.received), ec);
  exchange.orderlyClose = ec == asio::error::eof;
  return exchange;
}

std::string PercentEncode(const std::string& text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

std::string RestPath(const std::string& method, std::initializer_list<std::string> args) {
  std::string path = "/datasnap/rest/TServerMethods1/" + method + "/";
  for (const std::string& arg : args) path += PercentEncode(arg) + "/";
  return path;
}

}  // namespace rpctest
