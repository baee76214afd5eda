#include "rpc/json_text.h"

#include <rapidjson/document.h>

namespace rpc {

bool IsJsonValue(std::string_view text) {
  rapidjson::Document doc;
  return ParseCallerJson(doc, text) == JsonParse::kOk;
}

JsonParse ParseCallerJson(rapidjson::Document& doc, std::string_view text) {
  if (!text::JsonDepthWithin(text)) return JsonParse::kTooDeep;
  doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  return doc.HasParseError() ? JsonParse::kInvalid : JsonParse::kOk;
}

std::string TooDeepMessage() {
  return "JSON aninhado além do limite de " + std::to_string(text::kMaxJsonDepth) + " níveis.";
}

}  // namespace rpc
