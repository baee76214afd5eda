#pragma once
// Transport-neutral binding of inputs to a method's arguments and encoding of its answer.
#include <rapidjson/document.h>

#include <string>
#include <string_view>
#include <vector>

#include "rpc/call.h"
#include "rpc/json_text.h"

namespace rpc {

// Converts one input that arrived as text (a decoded URL path segment).
ArgValue ConvertTextInput(const ArgSpec& arg, std::string_view text);

// Converts one input that arrived as a JSON value (request body, TCP frame).
ArgValue ConvertJsonInput(const ArgSpec& arg, const rapidjson::Value& value);

// Binds the inputs of an HTTP request: inputs are taken from the path in declaration order up to the
// first JSON-valued input; from there on they come from the body (one input: the whole body;
// several: {"_parameters":[...]}). A single body input keeps the body's text as sent, checked unless
// the method checks it itself (bodyCheck). Throws CallError for a wrong count or an unconvertible input.
Call BindHttpCall(const MethodSpec& method, const std::vector<std::string>& pathArgs, std::string body,
                  JsonBodyCheck bodyCheck = JsonBodyCheck::kBeforeCall);

// Binds the inputs of a TCP request: one JSON value per input, in declaration order.
Call BindJsonCall(const MethodSpec& method, const rapidjson::Value& params);

// True when the answer goes as raw bytes: a stream that is the only output, unless JSON was asked.
bool AnswersRawStream(const MethodSpec& method, bool jsonRequested);

// {"result":[<out args in order>, <return value>]}
std::string EncodeResult(const Call& call, const Result& result, JsonStyle style);
// What precedes a produced return value: {"result":[<out args in order>, (the value then "]}" follow).
std::string EncodeResultHead(const Call& call, JsonStyle style);

// The platform name DSAdmin.GetPlatformName answers, in its envelope: {"result":["Linux"]}.
std::string EncodePlatformName(JsonStyle style);

// {"<key>":"<message>"}
std::string EncodeMessage(std::string_view key, std::string_view message, JsonStyle style);

}  // namespace rpc
