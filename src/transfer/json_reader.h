// Reading a transfer list back from its JSON envelope.
//
// Rules (see docs/transfer-json.md):
// - JSON null gives no list (a null pointer).
// - Every object must be {"type":"<unit>.<class>","id":<n>,"fields":{...}} or
//   {"type":"<unit>.<class>","ref":<n>}; the root must be of the expected list class, an array's
//   objects of the array's element class. Other envelope members are ignored.
// - A member of "fields" sets the field of that name: a string sets a text field as it is (a number
//   is taken as its JSON text, a boolean as "true"/"false", null as empty text); an array sets an
//   array field (null elements are empty slots; null for the whole array is an empty array).
//   Members the class does not have are ignored; fields without a member stay empty.
// - A "ref" stands for the object that carried that "id" earlier in the document and whose reading
//   has finished; a reference to an enclosing object (a cycle) or to an unknown id fails, as does
//   an "id" used twice.
// - Objects nest at most kMaxDepth deep, the list object counting as the first.
// Any violation throws ReadError with a message naming the place in the document.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <rapidjson/fwd.h>

#include "transfer/record.h"

namespace transfer {

class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxDepth = 64;

// Reads the JSON text of a `listClass` list (UTF-8; invalid UTF-8 is refused).
std::unique_ptr<List> ReadJSON(std::string_view json, ClassId listClass);
// The same, parsing in the text's own buffer instead of a copy: the text is overwritten (strings are
// unescaped where they stand). For a text nobody reads afterwards, such as an upload's request body.
std::unique_ptr<List> ReadJSONInPlace(std::string& json, ClassId listClass);
// The same from an already parsed JSON value. Parse it with kParseValidateEncodingFlag (or check the
// text is UTF-8 first): strings are taken as they are.
std::unique_ptr<List> ReadJSON(const rapidjson::Value& json, ClassId listClass);

}  // namespace transfer
