/*
 * Turns one parsed HTTP request into a response, handed to the complete callback either at once or
 * later from a worker. A request passes a fixed order of gates: shutdown, login lockout and Basic
 * credentials, static pages, verb, REST target parsing, the DSAdmin class, method lookup, and
 * session lookup or creation. Each failing gate answers at once with a JSON error. A request that
 * passes all of them goes to RpcServer::Execute with a deferred binder. Its reply becomes a whole
 * body, gzip-compressed from a size threshold, or a chunked head plus a producer.
 */
#include "rpc/http_handler.h"

#include <boost/beast/http/field.hpp>
#include <boost/beast/version.hpp>

#include <charconv>
#include <cstdlib>
#include <optional>

#include "metrics/counters.h"
#include "rpc/balancer.h"
#include "rpc/catalogue.h"
#include "rpc/gzip.h"
#include "rpc/http_head.h"
#include "rpc/http_target.h"
#include "rpc/rpc_server.h"
#include "text/ascii.h"

namespace rpc {

namespace http = boost::beast::http;

namespace {

constexpr std::string_view kAdminClass = "DSAdmin";

// The session id of the request's Pragma fields, if one names it.
std::optional<std::string> SessionIdOf(const HttpRequest& request) {
  for (auto it = request.find(http::field::pragma); it != request.end() && it->name() == http::field::pragma; ++it) {
    if (auto id = SessionIdOfPragma(std::string_view(it->value().data(), it->value().size()))) return id;
  }
  return std::nullopt;
}

// Every X-Forwarded-For value of the request, joined by commas in their order.
std::string ForwardedFor(const HttpRequest& request) {
  std::string joined;
  for (const auto& field : request) {
    if (!text::EqualsIgnoreCase(std::string_view(field.name_string().data(), field.name_string().size()),
                                "X-Forwarded-For"))
      continue;
    if (!joined.empty()) joined.push_back(',');
    joined.append(field.value().data(), field.value().size());
  }
  return joined;
}

enum class Credentials { kAccepted, kMissing, kRefused };

Credentials CheckCredentials(const RpcServer& server, const HttpRequest& request) {
  // With authentication off, every request passes without the Authorization header being read.
  if (!server.settings().authRequired()) return Credentials::kAccepted;
  const auto it = request.find(http::field::authorization);
  if (it == request.end()) return Credentials::kMissing;  // a client's first try, before it knows
  const std::optional<BasicCredentials> credentials =
      ParseBasicCredentials(std::string_view(it->value().data(), it->value().size()));
  // A header that does not parse as Basic counts as refused, like wrong credentials, and so feeds
  // the lockout.
  if (!credentials) return Credentials::kRefused;
  return server.CredentialsAccepted(credentials->user, credentials->password) ? Credentials::kAccepted
                                                                              : Credentials::kRefused;
}

bool AcceptsGzip(const HttpRequest& request) {
  const auto it = request.find(http::field::accept_encoding);
  if (it == request.end()) return false;
  const std::string value = text::ToLowerAscii(std::string_view(it->value().data(), it->value().size()));
  const std::size_t pos = value.find("gzip");
  if (pos == std::string::npos) return false;
  // "gzip;q=0" refuses it.
  const std::size_t end = value.find(',', pos);
  const std::string item = value.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
  // Only the first "gzip" in the lowered header counts, and its item runs to the next comma.
  // "GZIP;q=0.5" gives 0.5 and accepts, while a q that strtod cannot read gives 0 and refuses.
  const std::size_t q = item.find("q=");
  return q == std::string::npos || std::strtod(item.c_str() + q + 2, nullptr) > 0.0;
}

bool WantsAscii(const HttpRequest& request, const RestTarget& target) {
  if (target.asciiJson) return true;
  const auto it = request.find(http::field::accept_charset);
  if (it == request.end()) return false;
  const std::string value = text::ToLowerAscii(std::string_view(it->value().data(), it->value().size()));
  // ASCII is chosen only when the list names ascii and not utf-8, so "us-ascii, utf-8" keeps
  // UTF-8.
  return value.find("ascii") != std::string::npos && value.find("utf-8") == std::string::npos;
}

// What the response needs from the request once the request itself has been handed on.
struct ResponseContext {
  unsigned version = 11;
  bool keepAlive = true;
  bool gzip = false;
  // Bodies shorter than this stay uncompressed even for a gzip client; HandleHttpRequest replaces
  // it with the configured threshold.
  std::size_t gzipMinBytes = 1024;
};

constexpr std::string_view kJsonType = "application/json; charset=UTF-8";
constexpr std::string_view kBytesType = "application/octet-stream";

HttpResponse MakeResponse(const ResponseContext& context, int status, std::string body,
                          std::string_view contentType = kJsonType) {
  HttpResponse response{status, context.version};
  response.Set("Server", "sync_service");
  response.Set("Content-Type", contentType);
  response.Set("Cache-Control", "no-cache");
  // The body and its Content-Encoding change together. With gzipMinBytes 1024, a 1023-byte body
  // goes out plain and a 1024-byte body goes out compressed.
  if (context.gzip && body.size() >= context.gzipMinBytes) {
    body = GzipCompress(body);
    response.Set("Content-Encoding", "gzip");
  }
  response.body() = std::move(body);
  response.keepAlive(context.keepAlive);
  return response;
}

void SetSessionHeader(HttpResponse& response, const RpcServer& server, const Session& session) {
  char left[24];
  // The remaining time's count goes out in decimal, giving
  // "dssession=<id>,dssessionexpires=<count>"; 24 chars hold any 64-bit count with its sign.
  const auto end = std::to_chars(left, left + sizeof left, server.sessions().remaining(session).count()).ptr;
  response.SetJoined("Pragma", "dssession=", session.id(), ",dssessionexpires=", std::string_view(left, end - left));
}

std::string Message(std::string_view key, std::string_view text, JsonStyle style) {
  return EncodeMessage(key, text, style);
}

// DSAdmin: the platform name, and closing the caller's session.
HttpResponse AdminCall(RpcServer& server, const ResponseContext& context, const RestTarget& target,
                       const std::optional<std::string>& sessionId, JsonStyle style) {
  std::shared_ptr<Session> session;
  if (sessionId) {
    session = server.sessions().Find(*sessionId);
    // A found session that never expires is dropped and answered as unknown.
    if (session && !session->expires()) session.reset();
    if (!session)
      return MakeResponse(context, 403, Message("SessionExpired", "Sessão expirada ou inexistente.", style));
  }
  if (text::EqualsIgnoreCase(target.methodName, "GetPlatformName")) {
    HttpResponse response = MakeResponse(context, 200, EncodePlatformName(style));
    if (session) SetSessionHeader(response, server, *session);
    return response;
  }
  if (text::EqualsIgnoreCase(target.methodName, "CloseSession")) {
    if (session) server.sessions().Close(session);
    // The answer is true only when a live session was found and closed.
    return MakeResponse(context, 200, session ? "{\"result\":[true]}" : "{\"result\":[false]}");
  }
  return MakeResponse(context, 404, Message("error", "Método " + target.methodName + " não encontrado.", style));
}

}  // namespace

void LimitRequestParser(HttpRequestParser& parser, const RpcSettings& settings) {
  parser.body_limit(settings.maxBodyBytes);
  parser.header_limit(static_cast<std::uint32_t>(settings.maxHeaderBytes));
}

// Verbs other than these four map to Other, which HandleHttpRequest answers with 405 and an Allow
// list.
HttpVerb VerbOf(http::verb verb) {
  switch (verb) {
    case http::verb::get:
      return HttpVerb::Get;
    case http::verb::post:
      return HttpVerb::Post;
    case http::verb::put:
      return HttpVerb::Put;
    case http::verb::delete_:
      return HttpVerb::Delete;
    default:
      return HttpVerb::Other;
  }
}

HttpResponse HttpError(unsigned version, int status, std::string_view text) {
  // Error answers never keep the connection alive, are never compressed, and use the default JSON
  // style.
  ResponseContext context{version, false, false, 0};
  return MakeResponse(context, status, EncodeMessage("error", text, {}));
}

void HandleHttpRequest(RpcServer& server, HttpRequest&& request, const std::string& connectionPeer,
                       std::function<void(HttpResponse&&, HttpBodyProducer)> complete) {
  // The device's own address when a trusted balancer passed it on: the login lockout and the session
  // caps count devices, not the balancer.
  const std::string peer = server.settings().trustedProxies.empty()
                               ? connectionPeer
                               : ClientAddress(connectionPeer, ForwardedFor(request), server.settings().trustedProxies);
  // done answers without a producer; each early gate returns through it.
  const auto done = [&complete](HttpResponse&& response) { complete(std::move(response), nullptr); };
  // Taken before the request's body is moved into the binder, because the response is built after
  // the request is gone.
  ResponseContext context{request.version(), request.keep_alive(), AcceptsGzip(request),
                          server.settings().gzipMinBytes};

  if (server.stopping()) {
    context.keepAlive = false;
    // The 503 also clears keep-alive, so the connection closes after it.
    return done(MakeResponse(context, 503, EncodeMessage("error", "Servidor em desligamento.", {})));
  }
  if (server.settings().authRequired()) {
    if (const auto wait = server.authFailures().WaitFor(peer); wait.count() > 0) {
      // The wait's count is rounded up by thousands for the message and Retry-After; a count of
      // 1500 gives "2".
      const std::string seconds = std::to_string((wait.count() + 999) / 1000);
      HttpResponse response = MakeResponse(
          context, 429,
          EncodeMessage("error", "Muitas tentativas de autenticação; tente novamente em " + seconds + " s.", {}));
      response.Set("Retry-After", seconds);
      return done(std::move(response));
    }
    const Credentials credentials = CheckCredentials(server, request);
    // A missing header gets the 401 without counting a failure, and only refused credentials feed
    // the lockout for this peer.
    if (credentials != Credentials::kAccepted) {
      if (credentials == Credentials::kRefused) server.authFailures().Failed(peer, "HTTP");
      HttpResponse response = MakeResponse(context, 401, EncodeMessage("error", "Autenticação necessária.", {}));
      response.Set("WWW-Authenticate", "Basic realm=\"sync_service\", charset=\"UTF-8\"");
      return done(std::move(response));
    }
    server.authFailures().Succeeded(peer);
  }

  // Pages are only for GET and are matched on the path without its query; a page path is answered
  // on a worker, and any other path falls through to the RPC route.
  if (Pages* pages = server.pages(); pages != nullptr && request.method() == http::verb::get) {
    const std::string_view target(request.target().data(), request.target().size());
    std::string path(target.substr(0, target.find('?')));
    if (pages->Serves(path)) {
      // complete moves into the worker task, so this function returns at once and the answer comes
      // later.
      return server.RunOnWorker([pages, path = std::move(path), context, complete = std::move(complete)] {
        PageAnswer answer;
        try {
          answer = pages->Answer(path);
        } catch (const std::exception& error) {
          // A page that throws becomes a 500 JSON error carrying the exception's text.
          answer = {500, std::string(kJsonType), EncodeMessage("error", error.what(), {})};
        }
        complete(MakeResponse(context, answer.status, std::move(answer.body), answer.contentType), nullptr);
      });
    }
  }

  if (VerbOf(request.method()) == HttpVerb::Other) {
    HttpResponse response = MakeResponse(
        context, 405, EncodeMessage("error", "Método HTTP não permitido; use GET, POST, PUT ou DELETE.", {}));
    response.Set("Allow", "GET, POST, PUT, DELETE");
    return done(std::move(response));
  }

  TargetError targetError;
  std::optional<RestTarget> target =
      ParseRestTarget(std::string_view(request.target().data(), request.target().size()), VerbOf(request.method()),
                      server.settings().dsContext, server.settings().restContext, targetError);
  // On a rejected target, the parser leaves the status and text of the answer in targetError.
  if (!target) return done(MakeResponse(context, targetError.status, EncodeMessage("error", targetError.message, {})));

  const JsonStyle style{WantsAscii(request, *target)};
  const std::optional<std::string> sessionId = SessionIdOf(request);
  // DSAdmin is matched ignoring case and is handled here before the published catalogue is
  // searched.
  if (text::EqualsIgnoreCase(target->className, kAdminClass))
    return done(AdminCall(server, context, *target, sessionId, style));

  const MethodSpec* method = FindPublishedMethod(target->className, target->methodName);
  if (method == nullptr) {
    const std::string what = MethodNotFoundMessage(target->className, target->methodName, Transport::kHttp);
    return done(MakeResponse(context, 404, Message("error", what, style)));
  }

  std::shared_ptr<Session> session =
      sessionId ? server.sessions().Find(*sessionId) : server.sessions().Create(true, peer);
  if (session && !session->expires()) session.reset();  // a TCP connection's session is not for HTTP
  if (!session) {
    if (sessionId) {
      // Only an expired or unknown session id is counted as a call outcome here.
      metrics::CountCall(MethodIndex(*method), metrics::Outcome::kSessionExpired, {});
      return done(MakeResponse(context, 403, Message("SessionExpired", "Sessão expirada ou inexistente.", style)));
    }
    return done(
        MakeResponse(context, 503, Message("error", "Limite de sessões atingido; tente novamente mais tarde.", style)));
  }

  // Binding is deferred into Execute. The path arguments and the body move into the lambda,
  // leaving the request's body empty, and the registry's body check for the method travels with
  // them.
  auto bind = [method, args = std::move(target->args), body = std::move(request.body()),
               bodyCheck = server.registry().BodyCheckOf(*method)]() mutable {
    return BindHttpCall(*method, args, std::move(body), bodyCheck);
  };
  server.Execute(
      session, *method, std::move(bind), CallOptions{target->jsonStream, style},
      [&server, session, context, complete = std::move(complete)](Reply reply) {
        if (reply.produce) {
          // Chunked: the length is not known before the end; compressed as it goes when the
          // client takes gzip.
          HttpResponse head = MakeResponse(ResponseContext{context.version, context.keepAlive, false, 0}, 200, {});
          head.chunked(true);
          if (context.gzip) head.Set("Content-Encoding", "gzip");
          SetSessionHeader(head, server, *session);
          return complete(std::move(head), std::move(reply.produce));
        }
        HttpResponse response =
            MakeResponse(context, reply.status, std::move(reply.body), reply.rawBytes ? kBytesType : kJsonType);
        if (reply.status != 403) SetSessionHeader(response, server, *session);
        complete(std::move(response), nullptr);
      });
}

}  // namespace rpc
