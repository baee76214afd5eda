/*
 * Appends JSON strings and restyles whole JSON documents, picking at run time one template
 * instance of the header's writers so the per-byte loops carry no mode checks.
 */
#include "text/json_escape.h"

namespace text {
namespace {

template <JsonEscape kEscape, HexCase kHex>
void AppendQuoted(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  // Sizes for the worst case, six bytes per input byte plus two quotes, then cuts to what was
  // written; for example 10 input bytes reserve 62.
  out.resize(start + kMaxJsonBytesPerByte * text.size() + 2);
  char* p = out.data() + start;
  *p++ = '"';
  p = WriteJsonStringBody<kEscape, kHex>(p, text);
  *p++ = '"';
  out.resize(static_cast<std::size_t>(p - out.data()));
}

template <HexCase kHex>
void AppendEscapedNonAscii(std::string& out, std::string_view json) {
  // A guess of a quarter more, not a bound; push_back and append grow past it as needed.
  out.reserve(out.size() + json.size() + json.size() / 4);
  char buffer[12];
  for (std::size_t pos = 0; pos < json.size();) {
    if (static_cast<unsigned char>(json[pos]) < 0x80) {
      out.push_back(json[pos++]);
      continue;
    }
    const Utf8Sequence sequence = DecodeUtf8(json, pos);
    out.append(buffer, static_cast<std::size_t>(WriteUnicodeEscape<kHex>(buffer, sequence.codePoint) - buffer));
    pos += sequence.length;
  }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text, JsonEscape escape, HexCase hex) {
  if (escape == JsonEscape::kAscii) {
    if (hex == HexCase::kUpper) return AppendQuoted<JsonEscape::kAscii, HexCase::kUpper>(out, text);
    return AppendQuoted<JsonEscape::kAscii, HexCase::kLower>(out, text);
  }
  if (hex == HexCase::kUpper) return AppendQuoted<JsonEscape::kUtf8, HexCase::kUpper>(out, text);
  return AppendQuoted<JsonEscape::kUtf8, HexCase::kLower>(out, text);
}

void AppendRestyledJson(std::string& out, std::string_view json, JsonEscape escape, HexCase hex) {
  if (escape == JsonEscape::kUtf8) {
    // Nearly always valid already: then it is one copy.
    if (IsValidUtf8(json)) return void(out.append(json));
    return void(out += SanitizeUtf8(json));
  }
  if (hex == HexCase::kUpper) return AppendEscapedNonAscii<HexCase::kUpper>(out, json);
  AppendEscapedNonAscii<HexCase::kLower>(out, json);
}

}  // namespace text
