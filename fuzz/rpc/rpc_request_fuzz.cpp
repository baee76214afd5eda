// Feeds arbitrary requests through the whole request path of both transports short of the sockets:
// a TCP frame body through the frame reader, the method lookup and the argument binding; an HTTP
// target and body through the REST reader and the argument binding; then the answer encoding.
// Input: one mode byte, then the payload. Mode bit 0 picks the transport (0: TCP frame body, 1: HTTP
// "<target>\n\n<body>", verb from bits 2-4). With bit 1 set the payload's first byte is repeated
// 16 * (next two bytes) times in place of the first NUL byte of the rest (at its end without one), so
// that short inputs nest a million levels deep.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rpc/catalogue.h"
#include "rpc/dispatch.h"
#include "rpc/http_target.h"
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

void TcpFrame(std::string_view body) {
  std::string error;
  std::optional<rpc::TcpRequest> request = rpc::ParseTcpRequest(body, error);
  if (!request) {
    if (error.empty()) __builtin_trap();
    return;
  }
  if (request->kind != rpc::TcpRequest::Kind::Call) return;
  const rpc::MethodSpec* method = rpc::FindPublishedMethod(request->className, request->methodName);
  if (method == nullptr) return;
  try {
    rpc::Call call = rpc::BindJsonCall(*method, *request->params);
    Encode(call, body, rpc::JsonStyle{request->ascii});
  } catch (const rpc::CallError&) {
  }
}

void HttpRequest(unsigned verbByte, std::string_view input) {
  const auto verb = static_cast<rpc::HttpVerb>(verbByte % 5);
  const std::size_t split = input.find("\n\n");
  const std::string_view target = input.substr(0, split);
  const std::string_view body = split == std::string_view::npos ? std::string_view() : input.substr(split + 2);
  rpc::TargetError error;
  const auto parsed = rpc::ParseRestTarget(target, verb, "datasnap", "rest", error);
  if (!parsed) {
    if (error.status != 400 && error.status != 404) __builtin_trap();
    return;
  }
  const rpc::MethodSpec* method = rpc::FindMethod(parsed->methodName);
  if (method == nullptr) return;
  try {
    rpc::Call call = rpc::BindHttpCall(*method, parsed->args, body);
    Encode(call, body, rpc::JsonStyle{parsed->asciiJson});
  } catch (const rpc::CallError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned mode = data[0];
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
