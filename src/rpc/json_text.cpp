#include "rpc/json_text.h"

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

namespace rpc {

bool IsJsonValue(std::string_view text) { return CheckCallerJson(std::string(text)) == JsonParse::kOk; }

JsonParse ParseCallerJson(rapidjson::Document& doc, std::string_view text) {
  if (!text::JsonDepthWithin(text)) return JsonParse::kTooDeep;
  doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  return doc.HasParseError() ? JsonParse::kInvalid : JsonParse::kOk;
}

JsonParse ParseCallerJsonInPlace(rapidjson::Document& doc, std::string& text) {
  if (!text::JsonDepthWithin(text)) return JsonParse::kTooDeep;
  // The parse ends at the first NUL byte, where the parse above ends too (its stream reads a NUL as the
  // end of the text): either a value before it is complete, or the text is refused.
  doc.ParseInsitu<rapidjson::kParseIterativeFlag>(text.data());
  return doc.HasParseError() ? JsonParse::kInvalid : JsonParse::kOk;
}

namespace {

// Accepts every value and counts the nesting, stopping the parse past the limit.
struct DepthCounter : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DepthCounter> {
  std::size_t depth = 0;
  bool tooDeep = false;

  bool Default() { return true; }
  bool StartObject() { return Enter(); }
  bool StartArray() { return Enter(); }
  bool EndObject(rapidjson::SizeType) { return Leave(); }
  bool EndArray(rapidjson::SizeType) { return Leave(); }

  bool Enter() {
    tooDeep = ++depth > text::kMaxJsonDepth;
    return !tooDeep;
  }
  bool Leave() {
    --depth;
    return true;
  }
};

}  // namespace

JsonParse CheckCallerJson(const std::string& text) {
  rapidjson::StringStream stream(text.c_str());
  rapidjson::Reader reader;
  DepthCounter counter;
  const bool ok = !reader.Parse<rapidjson::kParseIterativeFlag>(stream, counter).IsError();
  if (counter.tooDeep) return JsonParse::kTooDeep;
  // A NUL byte is never part of JSON text. The stream reads one as the end of the text: in a string or
  // a value it is an error, and after a complete value the parse stops short of the text's end.
  return ok && stream.Tell() == text.size() ? JsonParse::kOk : JsonParse::kInvalid;
}

std::string TooDeepMessage() {
  return "JSON aninhado além do limite de " + std::to_string(text::kMaxJsonDepth) + " níveis.";
}

}  // namespace rpc
