/*
 * Checks that RPC listeners made from a server context bind both the HTTP and the TCP port. A
 * second set that reuses a TCP port already taken must throw a ListenerError that names that port.
 * Stopping the first set must free its ports for another start.
 */
#include <gtest/gtest.h>

#include "port_probe.h"
#include "service/listeners.h"

namespace {

using porttest::Accepts;
using porttest::FreePort;

TEST(ListenersTest, ListenersBindBothPortsAndReportAPortInUse) {
  service::ServerContext context;
  auto listeners = service::MakeRpcListeners(context);
  const service::ListenerPorts ports{FreePort(), FreePort(), 0};
  listeners->Start(ports);
  EXPECT_TRUE(Accepts(ports.http));
  EXPECT_TRUE(Accepts(ports.tcp));

  auto second = service::MakeRpcListeners(context);
  try {
    // Only the TCP port clashes here, so the error text must contain that port's number.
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
