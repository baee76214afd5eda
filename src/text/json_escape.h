#pragma once
// Writing text as JSON strings. Output is always valid UTF-8 (each byte that starts no valid UTF-8
// sequence becomes U+FFFD) and valid JSON. Two modes:
//   kUtf8:  characters stay as they are; only '"', '\\' and control characters are escaped;
//   kAscii: the same, and every character above U+007F is written as \uXXXX (a surrogate pair above
//           U+FFFF), for devices that read the answer as ASCII.
// Both hex-digit cases are on the wire (the transport answers in lower case, the transfer lists are
// written in upper case), and answers stay byte for byte what devices have always received.
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace text {

enum class JsonEscape { kUtf8, kAscii };
enum class HexCase { kUpper, kLower };

// The most bytes one input byte can become (a control character or a stray byte as \u00XX / \uFFFD).
inline constexpr std::size_t kMaxJsonBytesPerByte = 6;

namespace detail {

// How a byte is written inside a JSON string: 0 as it is, 'u' as \u00XX, 'm' starts a multi-byte
// sequence, anything else as a backslash and that letter. A table because writers of large lists
// spend most of their time here.
inline constexpr std::array<char, 256> kJsonEscapes = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  table['"'] = '"';
  table['\\'] = '\\';
  for (int c = 0x80; c < 0x100; ++c) table[c] = 'm';
  return table;
}();

template <HexCase kHex>
inline char* WriteUnit(char* out, char32_t unit) {
  constexpr const char* kDigits = kHex == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  *out++ = '\\';
  *out++ = 'u';
  *out++ = kDigits[(unit >> 12) & 0xF];
  *out++ = kDigits[(unit >> 8) & 0xF];
  *out++ = kDigits[(unit >> 4) & 0xF];
  *out++ = kDigits[unit & 0xF];
  return out;
}

}  // namespace detail

// Writes \uXXXX for a code point of the Basic Multilingual Plane, a surrogate pair above it.
template <HexCase kHex>
inline char* WriteUnicodeEscape(char* out, char32_t codePoint) {
  if (codePoint < 0x10000) return detail::WriteUnit<kHex>(out, codePoint);
  const char32_t v = codePoint - 0x10000;
  out = detail::WriteUnit<kHex>(out, 0xD800 + (v >> 10));
  return detail::WriteUnit<kHex>(out, 0xDC00 + (v & 0x3FF));
}

// Writes the inside of a JSON string (no quotes) at `out`, which has room for
// kMaxJsonBytesPerByte * text.size() bytes, and returns the end.
template <JsonEscape kEscape, HexCase kHex>
inline char* WriteJsonStringBody(char* out, std::string_view text) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = in + text.size();
  while (in < end) {
    const unsigned char c = *in;
    const char e = detail::kJsonEscapes[c];
    if (e == 0) {
      *out++ = static_cast<char>(c);
      ++in;
    } else if (e == 'm') {
      const Utf8Sequence sequence = DecodeUtf8(in, end);
      if constexpr (kEscape == JsonEscape::kAscii) {
        out = WriteUnicodeEscape<kHex>(out, sequence.codePoint);
      } else if (sequence.valid) {
        std::memcpy(out, in, sequence.length);
        out += sequence.length;
      } else {
        std::memcpy(out, kReplacementUtf8.data(), kReplacementUtf8.size());
        out += kReplacementUtf8.size();
      }
      in += sequence.length;
    } else if (e == 'u') {
      out = detail::WriteUnit<kHex>(out, c);
      ++in;
    } else {
      *out++ = '\\';
      *out++ = e;
      ++in;
    }
  }
  return out;
}

// Appends text as a quoted JSON string.
void AppendJsonString(std::string& out, std::string_view text, JsonEscape escape, HexCase hex);

// Appends a JSON document to out, made valid UTF-8, and ASCII only in kAscii mode. Outside strings
// valid JSON holds only ASCII, so escaping every non-ASCII character of the document escapes exactly
// the strings'.
void AppendRestyledJson(std::string& out, std::string_view json, JsonEscape escape, HexCase hex);

}  // namespace text
