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

// A list's JSON text parsed in its own buffer (overwritten: strings are unescaped where they stand),
// with the checks a request body gets before its method reads it found in the same parse: that the
// text is one well-formed JSON value (a NUL byte never is), its nesting of objects and arrays, and an
// escaped NUL character ("\u0000") in a key or string. Invalid UTF-8 is noted, and refused by Read.
class ParsedJSON {
 public:
  enum class Verdict { kOk, kInvalid, kTooDeep, kHoldsNul };

  // Parses `json`, which must outlive this object. Nesting beyond `maxDepth` stops the parse.
  ParsedJSON(std::string& json, std::size_t maxDepth);
  ~ParsedJSON();
  ParsedJSON(const ParsedJSON&) = delete;
  ParsedJSON& operator=(const ParsedJSON&) = delete;

  // kInvalid and kTooDeep come from the parse (the first found); kHoldsNul only for a well-formed text.
  Verdict verdict() const { return verdict_; }
  // The `listClass` list, as ReadJSON reads it (null for JSON null). Throws ReadError for a NUL byte
  // or invalid UTF-8 (the first such byte), for a text that is not well-formed, and for what ReadJSON
  // refuses; a NUL character in a text is the caller's to refuse.
  std::unique_ptr<List> Read(ClassId listClass) const;

 private:
  std::unique_ptr<rapidjson::Document> document_;
  std::size_t firstBad_;  // the offset of the first NUL byte or byte that is not UTF-8, or npos
  bool firstBadIsNul_ = false;
  Verdict verdict_ = Verdict::kInvalid;
  std::string error_;  // why the text is not well-formed, for ReadError
};

// Reads the JSON text of a `listClass` list (UTF-8; invalid UTF-8 is refused).
std::unique_ptr<List> ReadJSON(std::string_view json, ClassId listClass);
// The same, parsing in the text's own buffer instead of a copy: the text is overwritten (strings are
// unescaped where they stand). For a text nobody reads afterwards, such as an upload's request body.
std::unique_ptr<List> ReadJSONInPlace(std::string& json, ClassId listClass);
// The same from an already parsed JSON value. Parse it with kParseValidateEncodingFlag (or check the
// text is UTF-8 first): strings are taken as they are.
std::unique_ptr<List> ReadJSON(const rapidjson::Value& json, ClassId listClass);

}  // namespace transfer
