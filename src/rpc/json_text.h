#pragma once
// Writing the JSON the transports answer with. Output is always valid UTF-8; with asciiOnly every
// character above U+007F is written as a \uXXXX escape (surrogate pairs above U+FFFF).
#include <string>
#include <string_view>

namespace rpc {

struct JsonStyle {
  bool asciiOnly = false;
};

// Appends text as a quoted JSON string.
void appendJsonString(std::string& out, std::string_view text, JsonStyle style = {});

// Rewrites JSON text so that it is valid UTF-8, and ASCII only when asked.
std::string restyleJson(std::string_view json, JsonStyle style);

// True when text is one complete, well-formed JSON value.
bool isJsonValue(std::string_view text);

}  // namespace rpc
