/*
 * Turns JSON envelope text into a List in two stages. ParsedJSON first parses the text in place
 * through CheckingHandler, which builds a RapidJSON document while tracking nesting depth and NUL
 * characters in strings. It also records the first NUL or invalid UTF-8 byte found before the
 * parse. Read turns those findings into ReadError in a fixed order, then hands the document to
 * ReadJSON, which walks it with Reader. Reader creates each object in the List, fills its slots
 * from "fields" and resolves each "ref" against objects already read.
 */
#include "transfer/json_reader.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "text/utf8.h"

namespace transfer {
namespace {

using rapidjson::Value;

// Device text quoted in an error message: short, on one line, printable ASCII only, since the
// message ends up in the log.
std::string Shown(std::string_view text) {
  // Cuts at 64 bytes and then masks each byte outside 0x20–0x7E, including every byte of a
  // multibyte UTF-8 character, as '?'. It adds "..." only when something was cut.
  constexpr std::size_t kLongest = 64;
  std::string out;
  for (char c : text.substr(0, kLongest)) out += c >= 0x20 && c < 0x7F ? c : '?';
  return text.size() > kLongest ? out + "..." : out;
}

class Reader {
 public:
  explicit Reader(List& list) : list_(list) {}

  void root(const Value& json) {
    const ClassId expected = list_.listClass();
    const ClassId cls = TypeOf(json);
    if (cls != expected)
      Fail("the root is a " + std::string(ClassDefOf(cls).type) + ", not a " + std::string(ClassDefOf(expected).type));
    // Refused because nothing has been read yet that it could refer to.
    if (json.HasMember("ref")) Fail("the root cannot be a \"ref\"");
    Fill(json, list_.root());
  }

 private:
  // One array level of the current position. Fail turns the steps into text such as
  // FListaCliente[3].FEnderecoCliente[0].
  struct Step {
    std::string_view field;
    std::size_t index;
  };

  [[noreturn]] void Fail(const std::string& message) const {
    std::string where;
    for (const Step& s : path_)
      where += (where.empty() ? "" : ".") + std::string(s.field) + "[" + std::to_string(s.index) + "]";
    throw ReadError("transfer JSON: " + message + (where.empty() ? "" : " at " + where));
  }

  static const Value* member(const Value& object, std::string_view name) {
    auto found =
        object.FindMember(Value(rapidjson::StringRef(name.data(), static_cast<rapidjson::SizeType>(name.size()))));
    return found == object.MemberEnd() ? nullptr : &found->value;
  }

  ClassId TypeOf(const Value& json) const {
    if (!json.IsObject()) Fail("expected an object in the envelope");
    const Value* type = member(json, "type");
    if (type == nullptr || !type->IsString()) Fail("object without a \"type\" text");
    const std::string_view name(type->GetString(), type->GetStringLength());
    const ClassId cls = ClassByType(name);
    if (cls == ClassId::None) Fail("\"type\" names no transfer class: " + Shown(name));
    return cls;
  }

  // Since numbers may be kept as text, a JSON string such as "12" is accepted like the number 12.
  // from_chars must consume the whole string, so "12.0", "-1", " 12" and an empty string all fail,
  // and so does a value beyond 64 bits.
  std::uint64_t number(const Value& json, const char* name) const {
    if (json.IsUint64()) return json.GetUint64();
    if (json.IsString()) {  // parsed with numbers kept as their text
      const char* begin = json.GetString();
      const char* end = begin + json.GetStringLength();
      std::uint64_t n = 0;
      auto [ptr, ec] = std::from_chars(begin, end, n);
      if (ec == std::errc() && ptr == end && begin != end) return n;
    }
    Fail(std::string("\"") + name + "\" is not a whole number");
  }

  // One element of an array field: an empty slot, a reference, or a new object.
  Record* element(const Value& json, ClassId expected) {
    if (json.IsNull()) return nullptr;
    const ClassId cls = TypeOf(json);
    if (cls != expected)
      Fail("a " + std::string(ClassDefOf(cls).type) + " where a " + std::string(ClassDefOf(expected).type) +
           " belongs");
    // A ref is looked up only among finished objects. An enclosing object enters finished_ only
    // after its Fill returns, so a ref to it (a cycle) finds nothing and fails. The target must
    // have the same class as the ref, which is already checked against the array's element class.
    if (const Value* ref = member(json, "ref")) {
      auto found = finished_.find(number(*ref, "ref"));
      if (found == finished_.end())
        Fail("\"ref\" to no earlier finished object: " + std::to_string(number(*ref, "ref")));
      if (found->second->cls() != cls) Fail("\"ref\" to an object of another class");
      return found->second;
    }
    Record& record = list_.Create(cls);
    Fill(json, record);
    return &record;
  }

  // The check comes before the increment, with depth_ 0 at the root. So the root is level 1, an
  // object at level 64 is accepted, and one at level 65 fails. Arrays add no depth here.
  void Fill(const Value& json, Record& record) {
    if (depth_ == kMaxDepth) Fail("objects nested deeper than " + std::to_string(kMaxDepth));
    const Value* id = member(json, "id");
    if (id == nullptr) Fail("object without an \"id\"");
    const std::uint64_t idNumber = number(*id, "id");
    const Value* fields = member(json, "fields");
    if (fields == nullptr || !fields->IsObject()) Fail("object without \"fields\"");

    ++depth_;
    const auto defs = record.def().fields;
    std::size_t next = 0;  // members usually come in declaration order
    for (auto m = fields->MemberBegin(); m != fields->MemberEnd(); ++m) {
      const std::string_view name(m->name.GetString(), m->name.GetStringLength());
      // Tries the field after the last match first, then falls back to a linear search. Example
      // with defs FA, FB, FC and members FA, FC, FA: FA hits index 0, and FC misses hint 1 and is
      // found at 2. The second FA is then found at 0, and its value replaces the first one.
      std::size_t i = next < defs.size() && defs[next].name == name ? next : Find(defs, name);
      if (i == defs.size()) continue;  // a member this class does not have
      next = i + 1;
      if (defs[i].kind == FieldKind::Text)
        text(m->value, defs[i], record.slot(i).text);
      else
        array(m->value, defs[i], record.slot(i).items);
    }
    --depth_;

    if (!finished_.emplace(idNumber, &record).second) Fail("\"id\" " + std::to_string(idNumber) + " used twice");
  }

  static std::size_t Find(std::span<const FieldDef> defs, std::string_view name) {
    std::size_t i = 0;
    while (i < defs.size() && defs[i].name != name) ++i;
    return i;
  }

  void text(const Value& json, const FieldDef& def, std::string& out) const {
    if (json.IsString()) {
      // Copies the bytes, using their length, so NUL characters are kept. The list no longer
      // depends on the document's buffer once reading ends.
      out.assign(json.GetString(), json.GetStringLength());
    } else if (json.IsNull()) {
      out.clear();
    } else if (json.IsBool()) {
      out = json.GetBool() ? "true" : "false";
    } else if (json.IsNumber()) {
      rapidjson::StringBuffer buffer;
      rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
      json.Accept(writer);
      out.assign(buffer.GetString(), buffer.GetSize());
    } else {
      Fail(std::string(def.name) + " holds text, not an object or array");
    }
  }

  // Clears first, so null or a repeated member leaves only the latest array. The step's index
  // advances after each element, so an error names the failing element.
  void array(const Value& json, const FieldDef& def, std::vector<Record*>& out) {
    out.clear();
    if (json.IsNull()) return;
    if (!json.IsArray()) Fail(std::string(def.name) + " holds an array");
    out.reserve(json.Size());
    path_.push_back({def.name, 0});
    for (const Value& item : json.GetArray()) {
      out.push_back(element(item, def.element));
      ++path_.back().index;
    }
    path_.pop_back();
  }

  List& list_;
  std::unordered_map<std::uint64_t, Record*> finished_;  // by "id", once read completely
  std::vector<Step> path_;
  std::size_t depth_ = 0;
};

}  // namespace

std::unique_ptr<List> ReadJSON(const rapidjson::Value& json, ClassId listClass) {
  if (json.IsNull()) return nullptr;
  auto list = std::make_unique<List>(listClass);
  Reader(*list).root(json);
  return list;
}

namespace {

// Builds the document while it counts the nesting and looks for a NUL character in keys and strings,
// which the parse has just unescaped where they stand.
class CheckingHandler {
 public:
  CheckingHandler(rapidjson::Document& document, std::size_t maxDepth) : document_(document), maxDepth_(maxDepth) {}

  bool tooDeep() const { return tooDeep_; }
  bool holdsNul() const { return holdsNul_; }

  bool Null() { return document_.Null(); }
  bool Bool(bool b) { return document_.Bool(b); }
  bool Int(int i) { return document_.Int(i); }
  bool Uint(unsigned i) { return document_.Uint(i); }
  bool Int64(std::int64_t i) { return document_.Int64(i); }
  bool Uint64(std::uint64_t i) { return document_.Uint64(i); }
  bool Double(double d) { return document_.Double(d); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
    return document_.RawNumber(text, length, copy);
  }
  bool String(const char* text, rapidjson::SizeType length, bool copy) {
    Look(text, length);
    return document_.String(text, length, copy);
  }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) {
    Look(text, length);
    return document_.Key(text, length, copy);
  }
  bool StartObject() { return Enter() && document_.StartObject(); }
  bool EndObject(rapidjson::SizeType members) {
    --depth_;
    return document_.EndObject(members);
  }
  bool StartArray() { return Enter() && document_.StartArray(); }
  bool EndArray(rapidjson::SizeType elements) {
    --depth_;
    return document_.EndArray(elements);
  }

 private:
  // Depth counts objects and arrays together: with maxDepth 1, [] passes but [[]] does not.
  // Returning false ends the parse with a termination error.
  bool Enter() {
    tooDeep_ = ++depth_ > maxDepth_;
    return !tooDeep_;
  }
  void Look(const char* text, rapidjson::SizeType length) {
    if (!holdsNul_ && std::memchr(text, '\0', length) != nullptr) holdsNul_ = true;
  }

  rapidjson::Document& document_;
  const std::size_t maxDepth_;
  std::size_t depth_ = 0;
  bool tooDeep_ = false;
  bool holdsNul_ = false;
};

}  // namespace

ParsedJSON::ParsedJSON(std::string& json, std::size_t maxDepth)
    : document_(std::make_unique<rapidjson::Document>()), firstBad_(text::FindInvalidUtf8OrNul(json)) {
  // UTF-8 and NUL bytes are looked for in one pass, much faster than the parser's own check. The parse
  // reads a NUL byte as the end of the text: an error inside a value, and after a complete value the
  // parse stops short of the text's end.
  firstBadIsNul_ = firstBad_ != std::string::npos && json[firstBad_] == '\0';
  // In-situ parsing writes unescaped strings into json's buffer. Numbers stay as their text, so
  // text fields get the digits exactly as sent. Iterative parsing avoids recursion on deeply
  // nested input.
  constexpr unsigned kFlags =
      rapidjson::kParseIterativeFlag | rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
  rapidjson::InsituStringStream stream(json.data());
  CheckingHandler handler(*document_, maxDepth);
  rapidjson::ParseResult result;
  auto parse = [&](rapidjson::Document&) {
    rapidjson::Reader reader;
    result = reader.Parse<kFlags>(stream, handler);
    return !result.IsError();
  };
  document_->Populate(parse);
  // A depth stop also leaves a parse error, so it is checked first. verdict_ stays kInvalid in
  // both error branches.
  if (handler.tooDeep()) {
    verdict_ = Verdict::kTooDeep;
  } else if (result.IsError()) {
    error_ = std::string(rapidjson::GetParseError_En(result.Code())) + " at offset " + std::to_string(result.Offset());
  } else if (stream.Tell() != json.size()) {
    error_ = "NUL byte at offset " + std::to_string(stream.Tell());
  } else {
    verdict_ = handler.holdsNul() ? Verdict::kHoldsNul : Verdict::kOk;
  }
}

ParsedJSON::~ParsedJSON() = default;

std::unique_ptr<List> ParsedJSON::Read(ClassId listClass) const {
  // firstBad_ comes first, so a NUL byte or invalid UTF-8 is reported as such rather than by the
  // parse error it may cause.
  if (firstBad_ != std::string::npos)
    throw ReadError(std::string("transfer JSON: ") + (firstBadIsNul_ ? "NUL byte" : "invalid UTF-8") + " at offset " +
                    std::to_string(firstBad_));
  if (verdict_ == Verdict::kTooDeep) throw ReadError("transfer JSON: nested too deep");
  if (verdict_ == Verdict::kInvalid) throw ReadError("transfer JSON: " + error_);
  return ReadJSON(static_cast<const rapidjson::Value&>(*document_), listClass);
}

std::unique_ptr<List> ReadJSONInPlace(std::string& json, ClassId listClass) {
  // No parse depth limit here, but Reader's kMaxDepth still bounds object nesting.
  return ParsedJSON(json, std::numeric_limits<std::size_t>::max()).Read(listClass);
}

std::unique_ptr<List> ReadJSON(std::string_view json, ClassId listClass) {
  std::string text(json);
  return ReadJSONInPlace(text, listClass);
}

}  // namespace transfer
