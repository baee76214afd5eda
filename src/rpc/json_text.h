#pragma once
// Writing the JSON the transports answer with, on the shared escaper (text/json_escape.h). Output is
// always valid UTF-8; with asciiOnly every character above U+007F is written as a \uXXXX escape
// (surrogate pairs above U+FFFF), in lower-case hex as the transports have always answered.
#include <rapidjson/fwd.h>

#include <string>
#include <string_view>

#include "text/json_depth.h"
#include "text/json_escape.h"

namespace rpc {

struct JsonStyle {
  bool asciiOnly = false;
};

inline text::JsonEscape EscapeOf(JsonStyle style) {
  return style.asciiOnly ? text::JsonEscape::kAscii : text::JsonEscape::kUtf8;
}

// Appends text as a quoted JSON string.
inline void AppendJsonString(std::string& out, std::string_view text, JsonStyle style = {}) {
  text::AppendJsonString(out, text, EscapeOf(style), text::HexCase::kLower);
}

// Rewrites JSON text so that it is valid UTF-8, and ASCII only when asked.
inline void AppendRestyledJson(std::string& out, std::string_view json, JsonStyle style) {
  text::AppendRestyledJson(out, json, EscapeOf(style), text::HexCase::kLower);
}

// True when text is one complete, well-formed JSON value within the nesting limit.
bool IsJsonValue(std::string_view text);

enum class JsonParse { kOk, kInvalid, kTooDeep };

// Parses JSON a caller sent: nesting beyond text::kMaxJsonDepth is refused before parsing, and the
// parser runs iteratively, so neither the parse nor a later walk of the value recurses deeper than
// the limit.
JsonParse ParseCallerJson(rapidjson::Document& doc, std::string_view text);
// The same, parsing in the text's own buffer (overwritten; the document's strings point into it, so it
// must outlive the document): no copy of every string, for a large request that is read once.
JsonParse ParseCallerJsonInPlace(rapidjson::Document& doc, std::string& text);

// Checks JSON a caller sent without building a document: the same verdict as ParseCallerJson, in one
// pass and without allocating per value. For a value that is passed on as text.
JsonParse CheckCallerJson(const std::string& text);

// The error a caller gets for JSON nested beyond the limit.
std::string TooDeepMessage();

}  // namespace rpc
