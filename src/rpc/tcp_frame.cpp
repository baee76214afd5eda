/*
 * Splits a connection's byte stream into request frames, each a 4-byte big-endian length followed
 * by that many body bytes, and turns a finished body into an authentication or a call request. A
 * caller loops: it reads into Space(), reports the count to Received() with the FrameLimit of the
 * moment, and on kFrame calls TakeBody() and hands the body to ParseTcpRequest(). The reader keeps
 * its progress between reads, so a header or body may arrive split over any number of reads.
 */
#include "rpc/tcp_frame.h"

#include <algorithm>
#include <utility>

#include "rpc/json_text.h"

namespace rpc {

// Most significant byte first: 300 (0x0000012C) becomes {0, 0, 1, 0x2C}, and FrameLength turns
// those four bytes back into 300.
std::array<unsigned char, kFrameHeaderBytes> FrameHeader(std::uint32_t length) {
  return {static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
          static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
}

std::uint32_t FrameLength(const std::array<unsigned char, kFrameHeaderBytes>& header) {
  return (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) | (std::uint32_t{header[2]} << 8) |
         std::uint32_t{header[3]};
}

// Until the client is trusted, the smaller of the two settings applies, so a pre-auth size set
// above maxBodyBytes never raises the cap.
std::size_t FrameLimit(const RpcSettings& settings, bool trusted) {
  return trusted ? settings.maxBodyBytes : std::min(settings.preAuthFrameBytes, settings.maxBodyBytes);
}

std::span<unsigned char> TcpFrameReader::Space() {
  switch (state_) {
    case State::kHeader:
      return std::span<unsigned char>(header_).subspan(headerBytes_);
    case State::kBody: {
      // The body's room grows by a piece at a time, and only once the bytes before have arrived.
      if (bodyBytes_ == body_.size()) body_.resize(bodyBytes_ + std::min(expected_ - bodyBytes_, kReadChunkBytes));
      // With expected_ 100000 and 64 KiB pieces, the body first grows to 65536 bytes and, once
      // those are filled, to 100000; the span covers only the unfilled tail.
      return {reinterpret_cast<unsigned char*>(body_.data()) + bodyBytes_, body_.size() - bodyBytes_};
    }
    // kFrame waits for TakeBody(), and kTooLarge gives no room either, so a caller reading into
    // Space() gets nothing more.
    default:
      return {};
  }
}

// n must not exceed the size of the Space() the bytes were read into; the header only gives way to
// the body once all four bytes are in.
TcpFrameReader::State TcpFrameReader::Received(std::size_t n, std::size_t limit) {
  if (state_ == State::kHeader) {
    headerBytes_ += n;
    if (headerBytes_ < kFrameHeaderBytes) return state_;
    // Reset at once so that the next frame's length starts again at header_[0].
    headerBytes_ = 0;
    expected_ = FrameLength(header_);
    // Refused from the length alone, before any body storage is allocated.
    if (expected_ > limit) return state_ = State::kTooLarge;
    body_.clear();
    bodyBytes_ = 0;
    state_ = State::kBody;
  } else if (state_ == State::kBody) {
    bodyBytes_ += n;
  }
  // This check sits outside the else-if so that a zero length completes in the same call:
  // expected_ 0 equals bodyBytes_ 0, and the state goes straight to kFrame with an empty body.
  if (state_ == State::kBody && bodyBytes_ == expected_) {
    body_.resize(bodyBytes_);
    state_ = State::kFrame;
  }
  return state_;
}

// headerBytes_ is already 0 from Received, so the next Space() is the whole header; body_ is left
// as a fresh empty string.
std::string TcpFrameReader::TakeBody() {
  state_ = State::kHeader;
  bodyBytes_ = 0;
  return std::exchange(body_, std::string());
}

std::optional<TcpRequest> ParseTcpRequest(std::string body, std::string& error) {
  TcpRequest request;
  // text must hold the body before parsing, because the parse works in that buffer.
  request.text = std::make_unique<std::string>(std::move(body));
  const JsonParse parsed = ParseCallerJsonInPlace(request.document, *request.text);
  const rapidjson::Document& doc = request.document;
  // A too-deep document gets its own message; every other parse failure, and a valid document that
  // is not an object such as [1,2], gets the generic one.
  if (parsed == JsonParse::kTooDeep) {
    error = TooDeepMessage();
    return std::nullopt;
  }
  if (parsed != JsonParse::kOk || !doc.IsObject()) {
    error = "O quadro não é um objeto JSON válido.";
    return std::nullopt;
  }
  // Copies with the explicit length, so a string holding a NUL character keeps the bytes after it.
  const auto text = [](const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); };
  // An "auth" member decides the kind on its own: a frame with both "auth" and "method" is an
  // authentication, and its method is never read.
  if (doc.HasMember("auth")) {
    const rapidjson::Value& auth = doc["auth"];
    if (!auth.IsObject() || !auth.HasMember("user") || !auth["user"].IsString() || !auth.HasMember("password") ||
        !auth["password"].IsString()) {
      error = "\"auth\" deve ser {\"user\":\"...\",\"password\":\"...\"}.";
      return std::nullopt;
    }
    request.kind = TcpRequest::Kind::Auth;
    request.user = text(auth["user"]);
    request.password = text(auth["password"]);
    return request;
  }
  if (!doc.HasMember("method") || !doc["method"].IsString()) {
    error = "Falta \"method\" no quadro.";
    return std::nullopt;
  }
  const std::string method = text(doc["method"]);
  // Split at the first dot: "Cliente.Listar" gives "Cliente" and "Listar", "A.B.C" gives "A" and
  // "B.C", while ".x", "x." and "x" are refused.
  const std::size_t dot = method.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == method.size()) {
    error = "\"method\" deve ser \"<Classe>.<Método>\".";
    return std::nullopt;
  }
  request.className = method.substr(0, dot);
  request.methodName = method.substr(dot + 1);
  // A missing params points at one shared static empty array; a params that is present is passed
  // on whatever its JSON type.
  static const rapidjson::Value kNoParams(rapidjson::kArrayType);
  request.params = doc.HasMember("params") ? &doc["params"] : &kNoParams;
  // Only a JSON true sets ascii; a string "true" or the number 1 leaves it false.
  request.ascii = doc.HasMember("ascii") && doc["ascii"].IsBool() && doc["ascii"].GetBool();
  return request;
}

}  // namespace rpc
