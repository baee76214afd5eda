#pragma once
// UTF-8, strictly: no overlong forms, no surrogates, nothing above U+10FFFF. Every part of the server
// that meets text from outside (devices, the database, the configuration file) reads it through
// these, so that one byte sequence means the same character everywhere.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

struct Utf8Sequence {
  char32_t codePoint;  // U+FFFD when the sequence is ill-formed
  unsigned length;     // bytes consumed: the sequence, or 1 for a byte that starts no valid sequence
  bool valid;
};

// Decodes the sequence starting at `in`, never reading at or past `end` (in < end). Inline: the JSON
// writers and the ODBC conversions call it once per non-ASCII character.
inline Utf8Sequence DecodeUtf8(const unsigned char* in, const unsigned char* end) {
  const unsigned char lead = in[0];
  if (lead < 0x80) return {lead, 1, true};
  constexpr Utf8Sequence kInvalid{kReplacementCharacter, 1, false};
  unsigned length;
  char32_t codePoint;
  unsigned char low = 0x80, high = 0xBF;  // the range allowed for the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // below: overlong
    if (lead == 0xED) high = 0x9F;  // above: surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // below: overlong
    if (lead == 0xF4) high = 0x8F;  // above: beyond U+10FFFF
  } else {
    return kInvalid;
  }
  if (end - in < static_cast<std::ptrdiff_t>(length)) return kInvalid;
  if (in[1] < low || in[1] > high) return kInvalid;
  codePoint = (codePoint << 6) | (in[1] & 0x3F);
  for (unsigned i = 2; i < length; ++i) {
    if ((in[i] & 0xC0) != 0x80) return kInvalid;
    codePoint = (codePoint << 6) | (in[i] & 0x3F);
  }
  return {codePoint, length, true};
}

// The sequence starting at text[pos] (pos < text.size()).
inline Utf8Sequence DecodeUtf8(std::string_view text, std::size_t pos) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  return DecodeUtf8(begin + pos, begin + text.size());
}

// The offset of the first byte that is not part of well-formed UTF-8, or npos.
std::size_t FindInvalidUtf8(std::string_view text);

// The same, stopping at a NUL byte too (valid UTF-8, but refused wherever a NUL would cut a text
// short); one pass over the text for both checks.
std::size_t FindInvalidUtf8OrNul(std::string_view text);

inline bool IsValidUtf8(std::string_view text) { return FindInvalidUtf8(text) == std::string_view::npos; }

// The text with every byte that starts no valid sequence replaced by U+FFFD: valid UTF-8 that keeps
// every valid character.
std::string SanitizeUtf8(std::string_view text);

// Writes the UTF-8 form of a code point (1 to 4 bytes) at `out` and returns the end. What is not a
// Unicode scalar value (a surrogate, anything above U+10FFFF) is written as U+FFFD.
inline char* WriteUtf8(char* out, char32_t codePoint) {
  if (codePoint < 0x80) {
    *out++ = static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000 || codePoint > 0x10FFFF) {
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) codePoint = kReplacementCharacter;
    *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t codePoint);

// The characters (code points) in reverse order; a byte that starts no valid sequence counts as one
// character and is kept as it is.
std::string ReverseUtf8(std::string_view text);

}  // namespace text
