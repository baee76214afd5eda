#pragma once
// Answers one REST request: authentication, target, session, call, envelope, Pragma header, gzip.
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>

#include <functional>
#include <string>

#include "rpc/call.h"
#include "rpc/http_response.h"
#include "rpc/http_target.h"
#include "rpc/request_body.h"

namespace rpc {

class RpcServer;
struct RpcSettings;

using HttpRequest = boost::beast::http::request<RequestBody>;
using HttpRequestParser = boost::beast::http::request_parser<RequestBody>;

// The verb as the REST target reader takes it.
HttpVerb VerbOf(boost::beast::http::verb verb);

// Sets the server's limits on the header fields and the body of the request parser will read.
void LimitRequestParser(HttpRequestParser& parser, const RpcSettings& settings);

// A body produced while it is written (see Reply::produce); empty for a complete response.
using HttpBodyProducer = std::function<void(const JsonSink& sink)>;

// Calls done exactly once with the response, on an I/O or a worker thread. With a producer the
// response holds only the head of a chunked answer; done writes the head, then every piece the
// producer gives as one chunk (gzip-compressed as it goes when the head says Content-Encoding: gzip),
// then the last chunk, before it returns (on the worker thread). peer is the address of the
// connection's other end; the client's address, which the sessions per address and the login lockout
// are counted by, is the peer's unless the peer is a trusted balancer that passed it in
// X-Forwarded-For (RpcSettings::trustedProxies).
void HandleHttpRequest(RpcServer& server, HttpRequest&& request, const std::string& peer,
                       std::function<void(HttpResponse&&, HttpBodyProducer)> done);

// A JSON error response outside any session (limits, malformed requests).
HttpResponse HttpError(unsigned version, int status, std::string_view message);

}  // namespace rpc
