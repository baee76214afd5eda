#pragma once
// Answers one REST request: authentication, target, session, call, envelope, Pragma header, gzip.
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <functional>
#include <string>

namespace rpc {

class RpcServer;

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// Calls done exactly once with the response, on an I/O or a worker thread. peer is the client's
// address, which the sessions per address are counted by.
void HandleHttpRequest(RpcServer& server, HttpRequest&& request, const std::string& peer,
                       std::function<void(HttpResponse&&)> done);

// A JSON error response outside any session (limits, malformed requests).
HttpResponse HttpError(unsigned version, int status, std::string_view message);

}  // namespace rpc
