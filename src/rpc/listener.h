#pragma once
// Accepts TCP connections on one endpoint and hands each socket to a connection factory.
#include <boost/asio/ip/tcp.hpp>

#include <functional>
#include <string>

namespace rpc {

class Listener {
 public:
  using OnAccept = std::function<void(boost::asio::ip::tcp::socket)>;

  // Binds and listens; throws boost::system::system_error naming the address when it cannot.
  Listener(boost::asio::io_context& io, const std::string& address, std::uint16_t port, OnAccept onAccept);

  std::uint16_t port() const { return port_; }
  void Start();
  void Close();

 private:
  void Accept();

  boost::asio::io_context& io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  OnAccept onAccept_;
  std::uint16_t port_;
};

}  // namespace rpc
