#include "rpc/json_text.h"

#include <rapidjson/document.h>

namespace rpc {

bool IsJsonValue(std::string_view text) {
  rapidjson::Document doc;
  doc.Parse(text.data(), text.size());
  return !doc.HasParseError();
}

}  // namespace rpc
