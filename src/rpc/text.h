#pragma once
// The RPC layer's former names of the shared text helpers (text/), kept for the files that still use
// them; new code includes the text/ headers directly.
#include <optional>
#include <string>
#include <string_view>

#include "text/ascii.h"
#include "text/percent.h"
#include "text/utf8.h"

namespace rpc {

inline std::string toLowerAscii(std::string_view text) { return text::ToLowerAscii(text); }
inline bool equalsIgnoreCase(std::string_view a, std::string_view b) { return text::EqualsIgnoreCase(a, b); }
inline std::optional<std::string> percentDecode(std::string_view text) { return text::PercentDecode(text); }
inline bool isValidUtf8(std::string_view text) { return text::IsValidUtf8(text); }
inline std::string sanitizeUtf8(std::string_view text) { return text::SanitizeUtf8(text); }
inline std::string reverseUtf8(std::string_view text) { return text::ReverseUtf8(text); }

}  // namespace rpc
