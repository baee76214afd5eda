#pragma once
// One HTTP/1.1 client connection (plain or TLS): reads requests with keep-alive under the size and
// idle limits and answers them through HandleHttpRequest, one request at a time.
#include <boost/asio/ssl/context.hpp>

#include "rpc/listener.h"

namespace rpc {

class RpcServer;

// tls is null for plain HTTP.
void StartHttpConnection(RpcServer& server, Socket socket, boost::asio::ssl::context* tls);

}  // namespace rpc
