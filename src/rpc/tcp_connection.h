#pragma once
// One TCP client connection: length-prefixed JSON frames (docs/tcp-protocol.md), one session for
// the life of the connection.
#include <boost/asio/ip/tcp.hpp>

namespace rpc {

class RpcServer;

void StartTcpConnection(RpcServer& server, boost::asio::ip::tcp::socket socket);

}  // namespace rpc
