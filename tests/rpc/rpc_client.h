#pragma once
// Small blocking clients for the tests: HTTP/1.1 with keep-alive (optionally TLS) and the framed TCP
// protocol.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace rpctest {

struct HttpReply {
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // lower-case names
  bool keepAlive = false;

  std::string header(const std::string& name) const;
  // The dssession id of the Pragma header, empty when absent.
  std::string sessionId() const;
};

class HttpClient {
 public:
  explicit HttpClient(std::uint16_t port, bool tls = false);
  ~HttpClient();

  // Sends one request on the open connection (reconnecting when the server closed it).
  HttpReply Request(const std::string& verb, const std::string& target, const std::string& body = {},
                    const std::map<std::string, std::string>& headers = {});
  HttpReply Get(const std::string& target, const std::map<std::string, std::string>& headers = {}) {
    return Request("GET", target, {}, headers);
  }

  // Sends raw bytes and reads one response (for malformed requests).
  HttpReply raw(const std::string& bytes);

  // The session of the last reply; sent as Pragma with every request when set.
  std::string session;

 private:
  void Connect();

  std::uint16_t port_;
  bool tls_;
  boost::asio::io_context io_;
  std::unique_ptr<boost::asio::ssl::context> sslContext_;
  std::unique_ptr<boost::beast::tcp_stream> plain_;
  std::unique_ptr<boost::beast::ssl_stream<boost::beast::tcp_stream>> secure_;
  boost::beast::flat_buffer buffer_;
};

class TcpClient {
 public:
  explicit TcpClient(std::uint16_t port);
  // Sends one frame with this JSON body and returns the answer frame's body; nullopt when the
  // server closed the connection.
  std::optional<std::string> Call(const std::string& json);
  // Sends bytes as they are (no framing); false when the server has closed the connection.
  bool Send(const std::string& bytes);
  // Sends bytes as they are (no framing) and reads one answer frame.
  std::optional<std::string> raw(const std::string& bytes);
  void Close();

 private:
  std::optional<std::string> ReadFrame();

  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
};

std::string PercentEncode(const std::string& text);

// "/datasnap/rest/TServerMethods1/<method>/<args percent-encoded>/"
std::string RestPath(const std::string& method, std::initializer_list<std::string> args = {});

}  // namespace rpctest
