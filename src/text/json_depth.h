#pragma once
// The nesting limit every JSON a caller sends must keep, and a scan that checks it before any parser or
// writer walks the value (they recurse once per level, so an unchecked depth is a stack overflow).
#include <cstddef>
#include <string_view>

namespace text {

// Arrays and objects nested deeper than this are refused. A transfer list nests each of its objects
// three levels below its parent and allows 64 objects deep, so this leaves room for that and the
// request's own envelope.
inline constexpr std::size_t kMaxJsonDepth = 256;

// True when no array or object in json is nested deeper than limit. Brackets inside strings do not
// count; the text need not be valid JSON (the parser judges that afterwards).
bool JsonDepthWithin(std::string_view json, std::size_t limit = kMaxJsonDepth);

}  // namespace text
