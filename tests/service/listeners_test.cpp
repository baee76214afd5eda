#include <gtest/gtest.h>

#include <utility>

#include <boost/asio.hpp>

#include "service/listeners.h"

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

std::uint16_t FreePort() {
  asio::io_context io;
  tcp::acceptor probe(io, tcp::endpoint(tcp::v4(), 0));
  return probe.local_endpoint().port();
}

bool Accepts(std::uint16_t port) {
  asio::io_context io;
  tcp::socket socket(io);
  boost::system::error_code error;
  socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port), error);
  return !error;
}

TEST(ListenersTest, ListenersBindBothPortsAndReportAPortInUse) {
  service::ServerContext context;
  auto listeners = service::MakeRpcListeners(context);
  const service::ListenerPorts ports{FreePort(), FreePort(), 0};
  listeners->Start(ports);
  EXPECT_TRUE(Accepts(ports.http));
  EXPECT_TRUE(Accepts(ports.tcp));

  auto second = service::MakeRpcListeners(context);
  try {
    second->Start({FreePort(), ports.tcp, 0});
    FAIL();
  } catch (const service::ListenerError& error) {
    EXPECT_NE(std::string(error.what()).find(std::to_string(ports.tcp)), std::string::npos);
  }

  listeners->Stop();
  EXPECT_FALSE(Accepts(ports.http));
  // Stopped listeners free their ports for the next start.
  EXPECT_NO_THROW(second->Start(ports));
  second->Stop();
}

}  // namespace
