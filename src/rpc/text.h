#pragma once
// Small text helpers shared by the transports and the utility methods.
#include <optional>
#include <string>
#include <string_view>

namespace rpc {

std::string toLowerAscii(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// Decodes %XX escapes; nullopt when an escape is malformed. '+' stays '+' (path segments).
std::optional<std::string> percentDecode(std::string_view text);

// True when text is well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool isValidUtf8(std::string_view text);

// Replaces every ill-formed UTF-8 sequence by U+FFFD so that the result is valid UTF-8.
std::string sanitizeUtf8(std::string_view text);

// Reverses the characters (code points) of a UTF-8 text; invalid bytes count as one character each.
std::string reverseUtf8(std::string_view text);

}  // namespace rpc
