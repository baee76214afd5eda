#pragma once
// Reading one TCP request frame body: {"method":"<Class>.<Method>","params":[...],"ascii":false}
// or, as the first frame when authentication is configured, {"auth":{"user":"...","password":"..."}}.
#include <rapidjson/document.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rpc {

inline constexpr std::size_t kFrameHeaderBytes = 4;
// Set in the length of an answer frame that is followed by more of the same answer (an answer
// written while it is produced); the body's length is the other 31 bits.
inline constexpr std::uint32_t kContinuedFrame = 0x80000000u;

std::array<unsigned char, kFrameHeaderBytes> FrameHeader(std::uint32_t length);
std::uint32_t FrameLength(const std::array<unsigned char, kFrameHeaderBytes>& header);

struct TcpRequest {
  enum class Kind { Call, Auth } kind = Kind::Call;
  std::string className;
  std::string methodName;
  bool ascii = false;
  std::string user;
  std::string password;
  rapidjson::Document document;  // owns params
  const rapidjson::Value* params = nullptr;
};

// Parses a frame body; nullopt with a message when it is not a request.
std::optional<TcpRequest> ParseTcpRequest(std::string_view body, std::string& error);

}  // namespace rpc
