#pragma once
// One TCP client connection: length-prefixed JSON frames (docs/tcp-protocol.md), one session for
// the life of the connection; over TLS when the server has a certificate.
#include <boost/asio/ssl/context.hpp>

#include "rpc/listener.h"

namespace rpc {

class RpcServer;

// tls is null for plain TCP.
void StartTcpConnection(RpcServer& server, Socket socket, boost::asio::ssl::context* tls);

}  // namespace rpc
