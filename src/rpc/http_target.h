#pragma once
// Reading the target of a REST request: /<ds context>/<rest context>/<Class>/<Method>/<arg>/.../?query
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rpc {

enum class HttpVerb { Get, Post, Put, Delete, Other };

struct RestTarget {
  std::string className;
  std::string methodName;  // after the verb mapping, or verbatim when it was quoted
  std::vector<std::string> args;
  bool jsonStream = false;  // ?json=true: a lone stream answer as a JSON array of bytes
  bool asciiJson = false;   // ?ascii=true: non-ASCII characters as \uXXXX escapes
};

struct TargetError {
  int status;  // 400 malformed, 404 outside the REST contexts
  std::string message;
};

// Parses a request target. Path segments are split first and percent-decoded afterwards; an empty
// segment is the empty text and the one empty segment left by a closing "/" is dropped. A method name
// in double quotes (raw or %22) is taken verbatim; otherwise POST prefixes "update", PUT "accept" and
// DELETE "cancel".
std::optional<RestTarget> ParseRestTarget(std::string_view target, HttpVerb verb, std::string_view dsContext,
                                          std::string_view restContext, TargetError& error);

}  // namespace rpc
