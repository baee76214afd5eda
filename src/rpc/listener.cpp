/*
 * Owns one TCP acceptor. The constructor binds and listens at once, and Start posts the first
 * accept onto the acceptor's executor. Each completed accept hands its socket to onAccept_ and
 * queues the next accept, until Close shuts the acceptor on that same executor.
 */
#include "rpc/listener.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>

namespace rpc {

namespace asio = boost::asio;
using asio::ip::tcp;

Listener::Listener(asio::io_context& io, const std::string& address, std::uint16_t port, ContextPicker pick,
                   OnAccept onAccept)
    : acceptor_(io), pick_(std::move(pick)), onAccept_(std::move(onAccept)) {
  const tcp::endpoint endpoint(asio::ip::make_address(address), port);
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  // The port is read back from the bound socket, which gives the port actually assigned when 0 was
  // asked for.
  port_ = acceptor_.local_endpoint().port();
}

void Listener::Start() {
  asio::post(acceptor_.get_executor(), [this] { Accept(); });
}

void Listener::Close() {
  asio::post(acceptor_.get_executor(), [this] {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
  });
}

void Listener::Accept() {
  // Each context is run by one thread, so a connection's handlers never run concurrently.
  acceptor_.async_accept(pick_(), [this](boost::system::error_code ec, Socket socket) {
    // An aborted accept or a closed acceptor ends the loop. Any other error drops only that
    // connection and keeps accepting.
    if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (!ec) {
      boost::system::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      onAccept_(std::move(socket));
    }
    Accept();
  });
}

}  // namespace rpc
