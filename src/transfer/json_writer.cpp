#include "transfer/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <rapidjson/document.h>

#include "text/json_escape.h"

namespace transfer {
namespace {

// The constant pieces of each class's JSON form, built once from the class table.
struct ClassText {
  std::string idHead;             // {"type":"<unit>.<class>","id":
  std::string refHead;            // {"type":"<unit>.<class>","ref":
  std::vector<std::string> keys;  // ,"fields":{"F1":   then   ,"F2":   ...
};

const std::vector<ClassText>& ClassTexts() {
  static const std::vector<ClassText> texts = [] {
    std::vector<ClassText> all;
    for (const ClassDef& c : Classes()) {
      ClassText t;
      t.idHead = "{\"type\":\"" + std::string(c.type) + "\",\"id\":";
      t.refHead = "{\"type\":\"" + std::string(c.type) + "\",\"ref\":";
      for (const FieldDef& f : c.fields)
        t.keys.push_back((t.keys.empty() ? ",\"fields\":{\"" : ",\"") + std::string(f.name) + "\":");
      all.push_back(std::move(t));
    }
    return all;
  }();
  return texts;
}

template <bool Ascii>
class Writer {
 public:
  // Writes at the end of `out`'s first `start` bytes, using the rest as room.
  Writer(std::string& out, std::size_t start, const List& list)
      : out_(out), start_(start), pos_(start), list_(list), ids_(list.objectCount(), 0) {}
  // Keeps what was written, or nothing of it when writing failed.
  ~Writer() { out_.resize(finished_ ? pos_ : start_); }

  void Finish() { finished_ = true; }

  void object(const Record* record) {
    if (record == nullptr) {
      Put("null");
      return;
    }
    if (&record->owner() != &list_)  // only possible by editing a slot's items directly
      throw std::logic_error("transfer object of another list in an array");
    const ClassText& text = texts_[static_cast<std::size_t>(record->cls())];
    std::uint32_t& id = ids_[record->serial()];
    if (id != 0) {  // already written in this conversion
      Put(text.refHead);
      PutNumber(id);
      Put("}");
      return;
    }
    id = ++lastId_;
    Put(text.idHead);
    PutNumber(id);
    const auto fields = record->def().fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      Put(text.keys[i]);
      const Record::Slot& slot = record->slot(i);
      if (fields[i].kind == FieldKind::Text) {
        string(slot.text);
        continue;
      }
      Put("[");
      for (std::size_t j = 0; j < slot.items.size(); ++j) {
        if (j != 0) Put(",");
        object(slot.items[j]);
      }
      Put("]");
    }
    Put("}}");
  }

  void Put(std::string_view bytes) {
    char* p = room(bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    pos_ += bytes.size();
  }

 private:
  char* room(std::size_t n) {
    if (pos_ + n > out_.size()) out_.resize(std::max(out_.size() * 2, pos_ + n + 256));
    return out_.data() + pos_;
  }

  void PutNumber(std::uint32_t n) {
    char* p = room(10);
    pos_ = static_cast<std::size_t>(std::to_chars(p, p + 10, n).ptr - out_.data());
  }

  void string(std::string_view s) {
    constexpr text::JsonEscape kEscape = Ascii ? text::JsonEscape::kAscii : text::JsonEscape::kUtf8;
    char* const begin = room(s.size() * text::kMaxJsonBytesPerByte + 2);
    char* p = begin;
    *p++ = '"';
    p = text::WriteJsonStringBody<kEscape, text::HexCase::kUpper>(p, s);
    *p++ = '"';
    pos_ += static_cast<std::size_t>(p - begin);
  }

  std::string& out_;
  const std::size_t start_;
  std::size_t pos_;
  const List& list_;
  bool finished_ = false;
  std::vector<std::uint32_t> ids_;  // by record serial; 0 while not yet written
  std::uint32_t lastId_ = 0;
  const std::vector<ClassText>& texts_ = ClassTexts();
};

// The size of the UTF-8 output when no text needs escaping, and enough room beyond it for the
// writer's worst-case reservation for the longest text: one allocation in the usual case.
std::size_t ExpectedSize(const List& list) {
  const auto& texts = ClassTexts();
  std::size_t size = 0, longest = 0;
  for (std::size_t i = 0; i < list.objectCount(); ++i) {
    const Record& r = list.object(i);
    const ClassText& t = texts[static_cast<std::size_t>(r.cls())];
    size += t.idHead.size() + 12;
    for (std::size_t f = 0; f < t.keys.size(); ++f) {
      const Record::Slot& slot = r.slot(f);
      size += t.keys[f].size() + slot.text.size() + 2 + slot.items.size() * 5;
      longest = std::max(longest, slot.text.size());
    }
  }
  return size + 6 * longest + 256;
}

template <bool Ascii>
void Write(const List& list, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + ExpectedSize(list));
  Writer<Ascii> writer(out, start, list);
  writer.object(&list.root());
  writer.Finish();
}

}  // namespace

void WriteJSON(const List* list, std::string& out, Escape escape) {
  if (list == nullptr) {
    out += "null";
    return;
  }
  if (escape == Escape::Ascii)
    Write<true>(*list, out);
  else
    Write<false>(*list, out);
}

void ToValue(const List* list, rapidjson::Value& out,
             rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& allocator) {
  const std::string text = ToJSON(list);
  rapidjson::Document parsed(&allocator);
  parsed.Parse(text.data(), text.size());
  out.Swap(parsed);  // the written text is always valid JSON
}

}  // namespace transfer
