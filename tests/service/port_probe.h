#pragma once
// Probes of local TCP ports for the listener tests.
#include <utility>  // before Boost.Asio, whose coroutine header needs std::exchange

#include <boost/asio.hpp>
#include <cstdint>

namespace porttest {

// A port that was free a moment ago.
inline std::uint16_t FreePort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::tcp::v4(), 0});
  return probe.local_endpoint().port();
}

inline bool PortFree(std::uint16_t port) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor(io);
  boost::system::error_code error;
  acceptor.open(boost::asio::ip::tcp::v4(), error);
  if (!error) acceptor.bind({boost::asio::ip::tcp::v4(), port}, error);
  return !error;
}

// Whether something accepts connections on the port of the loopback address.
inline bool Accepts(std::uint16_t port) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  boost::system::error_code error;
  socket.connect({boost::asio::ip::address_v4::loopback(), port}, error);
  return !error;
}

}  // namespace porttest
