#pragma once
// Accepts TCP connections on one endpoint and hands each socket to a connection factory, each on the
// I/O context that the picker names (the connection's handlers all run on that context's thread).
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <functional>
#include <string>

namespace rpc {

// A connection's socket, bound to its I/O context's own executor type: every operation on it then
// reaches the context directly instead of through a type-erased executor.
using Socket = boost::asio::basic_stream_socket<boost::asio::ip::tcp, boost::asio::io_context::executor_type>;

class Listener {
 public:
  using OnAccept = std::function<void(Socket)>;
  using ContextPicker = std::function<boost::asio::io_context&()>;

  // Binds and listens on io; throws boost::system::system_error naming the address when it cannot.
  Listener(boost::asio::io_context& io, const std::string& address, std::uint16_t port, ContextPicker pick,
           OnAccept onAccept);

  std::uint16_t port() const { return port_; }
  void Start();
  void Close();

 private:
  void Accept();

  boost::asio::ip::tcp::acceptor acceptor_;
  ContextPicker pick_;
  OnAccept onAccept_;
  std::uint16_t port_;
};

}  // namespace rpc
