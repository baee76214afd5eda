#pragma once
// One HTTP/1.1 client connection (plain or TLS): reads requests with keep-alive under the size and
// idle limits and answers them through HandleHttpRequest, one request at a time.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

namespace rpc {

class RpcServer;

// tls is null for plain HTTP.
void StartHttpConnection(RpcServer& server, boost::asio::ip::tcp::socket socket, boost::asio::ssl::context* tls);

}  // namespace rpc
