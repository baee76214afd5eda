#include "transfer/json_reader.h"

#include <charconv>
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
    if (json.HasMember("ref")) Fail("the root cannot be a \"ref\"");
    Fill(json, list_.root());
  }

 private:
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

std::unique_ptr<List> ReadJSONInPlace(std::string& json, ClassId listClass) {
  // The text is checked for UTF-8 and NUL bytes here, in one pass, which is much faster than the
  // parser's own check, and then parsed in place.
  if (const std::size_t bad = text::FindInvalidUtf8OrNul(json); bad != std::string_view::npos) {
    if (json[bad] == '\0') throw ReadError("transfer JSON: NUL byte at offset " + std::to_string(bad));
    throw ReadError("transfer JSON: invalid UTF-8 at offset " + std::to_string(bad));
  }
  constexpr unsigned flags =
      rapidjson::kParseIterativeFlag | rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
  rapidjson::Document document;
  document.ParseInsitu<flags>(json.data());
  if (document.HasParseError())
    throw ReadError(std::string("transfer JSON: ") + rapidjson::GetParseError_En(document.GetParseError()) +
                    " at offset " + std::to_string(document.GetErrorOffset()));
  return ReadJSON(static_cast<const rapidjson::Value&>(document), listClass);
}

std::unique_ptr<List> ReadJSON(std::string_view json, ClassId listClass) {
  std::string text(json);
  return ReadJSONInPlace(text, listClass);
}

}  // namespace transfer
