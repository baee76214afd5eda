#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding).
#include <optional>
#include <string>
#include <string_view>

namespace text {

std::string Base64Encode(std::string_view bytes);

// Decodes Base64 text; line breaks (as written by MIME encoders) are skipped. nullopt when the text
// holds any other character outside the alphabet or is not correctly padded.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace text
