#pragma once
// Percent-decoding of URL path segments.
#include <optional>
#include <string>
#include <string_view>

namespace text {

// Decodes %XX escapes (either case); nullopt when an escape is malformed or cut short. '+' stays '+':
// in a path it is not a space.
std::optional<std::string> PercentDecode(std::string_view text);

}  // namespace text
