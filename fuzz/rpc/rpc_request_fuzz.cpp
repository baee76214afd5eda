// Feeds arbitrary requests through the whole request path of both transports short of the sockets:
// a TCP frame body through the frame reader, the method lookup and the argument binding; an HTTP
// target and body through the REST reader and the argument binding; then the answer encoding.
// Input: one mode byte, then the payload. Mode bit 0 picks the transport (0: TCP, 1: HTTP).
//   Bit 7 clear: the payload is a TCP frame body, or HTTP "<target>\n\n<body>" with the verb from
//   bits 2-4. With bit 1 set the payload's first byte is repeated 16 * (next two bytes) times in
//   place of the first NUL byte of the rest (at its end without one), so that short inputs nest a
//   million levels deep.
//   Bit 7 set: the payload's first byte is the size of each read from the socket (0: 4096), the rest
//   the bytes as they arrive on the connection: for TCP through the frame reader (lengths, the limits
//   before and after the client proves itself, bodies split over reads), for HTTP through the request
//   parser with the server's limits (pipelined requests, the header fields the transport reads: the
//   Pragma session, Basic credentials).
#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "rpc/catalogue.h"
#include "rpc/dispatch.h"
#include "rpc/http_handler.h"
#include "rpc/http_head.h"
#include "rpc/http_target.h"
#include "rpc/settings.h"
#include "rpc/tcp_frame.h"
#include "text/utf8.h"

namespace {

void CheckAnswer(const std::string& answer) {
  if (!text::IsValidUtf8(answer)) __builtin_trap();
}

void Encode(rpc::Call& call, std::string_view payload, rpc::JsonStyle style) {
  CheckAnswer(rpc::EncodeResult(call, rpc::Result::Text(std::string(payload.substr(0, 64))), style));
  CheckAnswer(rpc::EncodeResult(call, rpc::Result::Json(std::string(payload)), style));
}

// True when body was a request (the client has proved itself).
bool TcpFrame(std::string_view body) {
  std::string error;
  std::optional<rpc::TcpRequest> request = rpc::ParseTcpRequest(body, error);
  if (!request) {
    if (error.empty()) __builtin_trap();
    return false;
  }
  if (request->kind != rpc::TcpRequest::Kind::Call) return true;
  const rpc::MethodSpec* method = rpc::FindPublishedMethod(request->className, request->methodName);
  if (method == nullptr) return true;
  try {
    rpc::Call call = rpc::BindJsonCall(*method, *request->params);
    Encode(call, body, rpc::JsonStyle{request->ascii});
  } catch (const rpc::CallError&) {
  }
  return true;
}

void HttpRequest(rpc::HttpVerb verb, std::string_view target, std::string_view body) {
  rpc::TargetError error;
  const auto parsed = rpc::ParseRestTarget(target, verb, "datasnap", "rest", error);
  if (!parsed) {
    if (error.status != 400 && error.status != 404) __builtin_trap();
    return;
  }
  const rpc::MethodSpec* method = rpc::FindMethod(parsed->methodName);
  if (method == nullptr) return;
  try {
    rpc::Call call = rpc::BindHttpCall(*method, parsed->args, std::string(body));
    Encode(call, body, rpc::JsonStyle{parsed->asciiJson});
  } catch (const rpc::CallError&) {
  }
}

void HttpRequest(unsigned verbByte, std::string_view input) {
  const std::size_t split = input.find("\n\n");
  HttpRequest(static_cast<rpc::HttpVerb>(verbByte % 5), input.substr(0, split),
              split == std::string_view::npos ? std::string_view() : input.substr(split + 2));
}

// Limits small enough for a fuzz input to cross each of them.
rpc::RpcSettings RawLimits() {
  rpc::RpcSettings settings;
  settings.preAuthFrameBytes = 1u << 10;
  settings.maxBodyBytes = 16u << 10;
  settings.maxHeaderBytes = 2u << 10;
  return settings;
}

// Moves up to readSize bytes of what is left of the connection's input into space.
std::size_t Arrive(std::string_view& input, std::span<unsigned char> space, std::size_t readSize) {
  const std::size_t n = std::min({space.size(), readSize, input.size()});
  std::memcpy(space.data(), input.data(), n);
  input.remove_prefix(n);
  return n;
}

void TcpBytes(std::string_view input, std::size_t readSize) {
  static const rpc::RpcSettings settings = RawLimits();
  rpc::TcpFrameReader reader;
  bool trusted = false;
  for (;;) {
    const std::size_t n = Arrive(input, reader.Space(), readSize);
    if (n == 0) return;  // the connection waits for more
    const std::size_t limit = rpc::FrameLimit(settings, trusted);
    switch (reader.Received(n, limit)) {
      case rpc::TcpFrameReader::State::kTooLarge:
        return;  // answered and closed
      case rpc::TcpFrameReader::State::kFrame: {
        const std::string body = reader.TakeBody();
        if (body.size() > limit) __builtin_trap();
        trusted = TcpFrame(body) || trusted;
        break;
      }
      default:
        break;
    }
  }
}

void HttpBytes(std::string_view input, std::size_t readSize) {
  namespace http = boost::beast::http;
  static const rpc::RpcSettings settings = RawLimits();
  std::string received;
  for (;;) {
    rpc::HttpRequestParser parser;
    rpc::LimitRequestParser(parser, settings);
    parser.eager(true);
    boost::system::error_code ec;
    while (!parser.is_done()) {
      const std::size_t used = parser.put(boost::asio::buffer(received), ec);
      received.erase(0, used);
      if (ec && ec != http::error::need_more) return;  // refused: answered and closed
      if (ec || used == 0) {
        if (input.empty()) return;  // the connection waits for more
        const std::size_t at = received.size();
        received.resize(at + std::min(readSize, input.size()));
        Arrive(input, {reinterpret_cast<unsigned char*>(received.data()) + at, received.size() - at}, readSize);
      }
    }
    const rpc::HttpRequest request = parser.release();
    for (const auto& field : request) {
      const std::string_view value(field.value().data(), field.value().size());
      if (field.name() == http::field::pragma) {
        const auto id = rpc::SessionIdOfPragma(value);
        if (id && id->find(',') != std::string::npos) __builtin_trap();
      } else if (field.name() == http::field::authorization) {
        const auto credentials = rpc::ParseBasicCredentials(value);
        if (credentials && credentials->user.find(':') != std::string::npos) __builtin_trap();
      }
    }
    HttpRequest(rpc::VerbOf(request.method()), std::string_view(request.target().data(), request.target().size()),
                request.body());
    if (!request.keep_alive()) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned mode = data[0];
  if ((mode & 0x80) != 0) {
    if (size < 2) return 0;
    const std::size_t readSize = data[1] == 0 ? 4096 : data[1];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    if ((mode & 1) == 0) {
      TcpBytes(bytes, readSize);
    } else {
      HttpBytes(bytes, readSize);
    }
    return 0;
  }
  std::string payload(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((mode & 2) != 0 && payload.size() >= 3) {
    const std::size_t repeat =
        16u * ((static_cast<unsigned char>(payload[1]) << 8) | static_cast<unsigned char>(payload[2]));
    std::string rest = payload.substr(3);
    const std::size_t at = std::min(rest.find('\0'), rest.size());
    payload = rest.substr(0, at) + std::string(repeat, payload[0]) + rest.substr(std::min(at + 1, rest.size()));
  }
  if ((mode & 1) == 0) {
    TcpFrame(payload);
  } else {
    HttpRequest(mode >> 2, payload);
  }
  return 0;
}
