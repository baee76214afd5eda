#pragma once
// Reading one TCP request frame body: {"method":"<Class>.<Method>","params":[...],"ascii":false}
// or, as the first frame when authentication is configured, {"auth":{"user":"...","password":"..."}}.
#include <rapidjson/document.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "rpc/settings.h"

namespace rpc {

inline constexpr std::size_t kFrameHeaderBytes = 4;
// Set in the length of an answer frame that is followed by more of the same answer (an answer
// written while it is produced); the body's length is the other 31 bits.
inline constexpr std::uint32_t kContinuedFrame = 0x80000000u;

std::array<unsigned char, kFrameHeaderBytes> FrameHeader(std::uint32_t length);
std::uint32_t FrameLength(const std::array<unsigned char, kFrameHeaderBytes>& header);

// The largest request frame body a connection takes: small until the client has proved itself
// (authenticated, or sent a first valid request when no authentication is configured).
std::size_t FrameLimit(const RpcSettings& settings, bool trusted);

// Reads request frames from a connection's bytes as they arrive: the 4-byte length, then the body.
// The body grows as its bytes come in, so a length alone never makes the reader hold the size it
// announces; a length over the limit of the moment is refused before any of the body is read.
class TcpFrameReader {
 public:
  enum class State { kHeader, kBody, kFrame, kTooLarge };
  // The most a body grows by per read.
  static constexpr std::size_t kReadChunkBytes = 64u << 10;

  // Where the next bytes read from the connection go: the rest of the length, or the next piece of
  // the body. Empty once a frame is complete or refused.
  std::span<unsigned char> Space();
  // Takes note that n bytes arrived at the start of Space(); limit is FrameLimit of the moment.
  State Received(std::size_t n, std::size_t limit);
  // The body of the complete frame; the reader goes back to waiting for a length.
  std::string TakeBody();

 private:
  State state_ = State::kHeader;
  std::array<unsigned char, kFrameHeaderBytes> header_{};
  std::size_t headerBytes_ = 0;
  std::size_t expected_ = 0;
  std::size_t bodyBytes_ = 0;
  std::string body_;
};

struct TcpRequest {
  enum class Kind { Call, Auth } kind = Kind::Call;
  std::string className;
  std::string methodName;
  bool ascii = false;
  std::string user;
  std::string password;
  // The frame's body, parsed in place: the document's strings point into it (kept on the heap, so the
  // request can move).
  std::unique_ptr<std::string> text;
  rapidjson::Document document;  // owns params
  const rapidjson::Value* params = nullptr;
};

// Parses a frame body in its own buffer, which the request keeps; nullopt with a message when it is
// not a request.
std::optional<TcpRequest> ParseTcpRequest(std::string body, std::string& error);
inline std::optional<TcpRequest> ParseTcpRequest(std::string_view body, std::string& error) {
  return ParseTcpRequest(std::string(body), error);
}

}  // namespace rpc
