#pragma once
// Small blocking clients for the tests: HTTP/1.1 with keep-alive (optionally TLS) and the framed TCP
// protocol. Both throw a std::runtime_error when the connection fails. Boost.Asio and Beast stay in
// their source, so that a test that includes this header compiles neither.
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

  // Connects from this local address from the next request on (another loopback address such as
  // 127.0.0.2 is another client address to the server).
  void ConnectFrom(const std::string& localAddress);

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

class TcpClient {
 public:
  // With tls, over TLS trusting any certificate (the tests' own).
  explicit TcpClient(std::uint16_t port, bool tls = false);
  ~TcpClient();
  // Sends one frame with this JSON body and returns the answer frame's body; nullopt when the
  // server closed the connection.
  std::optional<std::string> Call(const std::string& json);
  // Sends bytes as they are (no framing); false when the server has closed the connection.
  bool Send(const std::string& bytes);
  // Sends bytes as they are (no framing) and reads one answer frame.
  std::optional<std::string> raw(const std::string& bytes);
  void Close();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

// Sends bytes as they are on a fresh connection and reads all the server writes until the connection
// ends.
struct ClosedExchange {
  std::string received;
  bool orderlyClose = false;  // the server closed (rather than reset) the connection
};
ClosedExchange ExchangeUntilClosed(std::uint16_t port, const std::string& bytes);

std::string PercentEncode(const std::string& text);

// "/datasnap/rest/TServerMethods1/<method>/<args percent-encoded>/"
std::string RestPath(const std::string& method, std::initializer_list<std::string> args = {});

}  // namespace rpctest
