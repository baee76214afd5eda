// Writing a transfer list in its JSON envelope.
//
// Every object becomes {"type":"<unit>.<class>","id":<n>,"fields":{...}} with the fields in
// declaration order; text as JSON strings, arrays as JSON arrays, an empty slot as null. Ids count
// from 1 per conversion, depth first in field order; an object met a second time is written as
// {"type":"<unit>.<class>","ref":<n>}. A missing list is written as null.
#pragma once

#include <string>

#include <rapidjson/fwd.h>

#include "transfer/record.h"

namespace transfer {

enum class Escape {
  Utf8,   // UTF-8 output; only '"', '\\' and control characters are escaped
  Ascii,  // the same text with every non-ASCII character escaped as \uXXXX (pure ASCII output)
};

// Appends the JSON form of `list` (null when it is missing) to `out`. Text that is not valid UTF-8
// has each offending byte replaced by U+FFFD, so the output is always valid JSON. When writing fails
// (memory exhausted) `out` is left as it was.
void WriteJSON(const List* list, std::string& out, Escape escape = Escape::Utf8);

inline std::string ToJSON(const List* list, Escape escape = Escape::Utf8) {
  std::string out;
  WriteJSON(list, out, escape);
  return out;
}

// The same JSON form as a RapidJSON value whose contents are allocated from `allocator` (usually
// the answer document's), for code that builds its answer as a document. Writing the text with
// Writer::RawValue is cheaper.
void ToValue(const List* list, rapidjson::Value& out,
             rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator);

}  // namespace transfer
