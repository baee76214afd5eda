#include "rpc_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>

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

HttpClient::HttpClient(std::uint16_t port, bool tls) : port_(port), tls_(tls) {
  if (tls_) {
    sslContext_ = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
    sslContext_->set_verify_mode(asio::ssl::verify_none);
  }
}

HttpClient::~HttpClient() = default;

void HttpClient::Connect() {
  tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port_);
  buffer_.clear();
  if (tls_) {
    secure_ = std::make_unique<beast::ssl_stream<beast::tcp_stream>>(io_, *sslContext_);
    beast::get_lowest_layer(*secure_).connect(endpoint);
    secure_->handshake(asio::ssl::stream_base::client);
  } else {
    plain_ = std::make_unique<beast::tcp_stream>(io_);
    plain_->connect(endpoint);
  }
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
  reply.body = response.body();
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
  http::request<http::string_body> req{http::string_to_verb(verb), target, 11};
  req.set(http::field::host, "127.0.0.1");
  req.keep_alive(true);
  if (!session.empty()) req.set(http::field::pragma, "dssession=" + session);
  for (const auto& [name, value] : headers) req.set(name, value);
  req.body() = body;
  req.prepare_payload();
  for (int attempt = 0;; ++attempt) {
    try {
      if (!plain_ && !secure_) Connect();
      HttpReply reply;
      if (tls_) {
        http::write(*secure_, req);
        reply = ReadReply(*secure_, buffer_);
      } else {
        http::write(*plain_, req);
        reply = ReadReply(*plain_, buffer_);
      }
      if (!reply.keepAlive) {
        plain_.reset();
        secure_.reset();
      }
      const std::string id = reply.sessionId();
      if (!id.empty()) session = id;
      return reply;
    } catch (const boost::system::system_error&) {
      plain_.reset();
      secure_.reset();
      if (attempt == 1) throw;
    }
  }
}

HttpReply HttpClient::raw(const std::string& bytes) {
  plain_.reset();
  Connect();
  asio::write(plain_->socket(), asio::buffer(bytes));
  HttpReply reply = ReadReply(*plain_, buffer_);
  plain_.reset();
  return reply;
}

TcpClient::TcpClient(std::uint16_t port) : socket_(io_) {
  socket_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
}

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
  asio::write(socket_, asio::buffer(bytes), ec);
  return !ec;
}

std::optional<std::string> TcpClient::raw(const std::string& bytes) {
  if (!Send(bytes)) return std::nullopt;
  return ReadFrame();
}

std::optional<std::string> TcpClient::ReadFrame() {
  std::string answer;
  for (;;) {
    unsigned char header[4];
    boost::system::error_code ec;
    asio::read(socket_, asio::buffer(header), ec);
    if (ec) return std::nullopt;
    const std::uint32_t word = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                               (std::uint32_t{header[2]} << 8) | header[3];
    // The top bit marks a part of an answer that more frames continue.
    const std::uint32_t length = word & 0x7fffffffu;
    const std::size_t start = answer.size();
    answer.resize(start + length);
    asio::read(socket_, asio::buffer(answer.data() + start, length), ec);
    if (ec) return std::nullopt;
    if ((word & 0x80000000u) == 0) return answer;
  }
}

void TcpClient::Close() {
  boost::system::error_code ignored;
  socket_.close(ignored);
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
