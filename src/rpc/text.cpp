/*
 * Provides ASCII case folding, percent decoding and three UTF-8 passes over raw bytes. The UTF-8
 * passes all walk the text with sequenceLength, which measures one well-formed sequence or reports
 * 0, and they differ only in what they do with a 0. Validation stops, sanitizing puts a
 * replacement sequence in place of one byte, and reversal keeps that byte as its own unit.
 */
#include "rpc/text.h"

#include <algorithm>
#include <vector>

namespace rpc {
namespace {

// Only A to Z change; bytes above 0x7F, such as those of UTF-8 letters, pass through unchanged.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the well-formed UTF-8 sequence starting at text[pos], or 0 when it is ill-formed.
std::size_t sequenceLength(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) return 1;
  std::size_t length;
  // The allowed range of the second byte narrows for E0, ED, F0 and F4 to refuse overlong forms,
  // surrogates and values past U+10FFFF, while C0, C1 and F5 to FF start no sequence at all.
  unsigned char low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as ill-formed, which also keeps the byte
  // reads below inside the text.
  if (pos + length > text.size()) return 0;
  if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string toLowerAscii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
  return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  // The sizes are compared first, so std::equal never reads past the end of b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // A '%' needs two more characters after it: "a%4" fails because i + 2 equals the size.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Example: "%2F" gives hi 2 and lo 15, so the byte 47 is appended.
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t n = sequenceLength(text, pos);
    if (n == 0) return false;
    pos += n;
  }
  return true;
}

std::string sanitizeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t n = sequenceLength(text, pos);
    if (n == 0) {
      // Only the first byte of a bad stretch is replaced before the walk tries again, so two stray
      // continuation bytes give two replacement sequences.
      out += "\xEF\xBF\xBD";
      ++pos;
    } else {
      out.append(text.substr(pos, n));
      pos += n;
    }
  }
  return out;
}

std::string reverseUtf8(std::string_view text) {
  std::vector<std::string_view> characters;
  for (std::size_t pos = 0; pos < text.size();) {
    // max with 1 keeps an ill-formed byte as its own unit so the loop always advances; "aé" (61 C3
    // A9) reverses to "éa" with the two-byte sequence kept in order.
    const std::size_t n = std::max<std::size_t>(1, sequenceLength(text, pos));
    characters.push_back(text.substr(pos, n));
    pos += n;
  }
  std::string out;
  out.reserve(text.size());
  for (auto it = characters.rbegin(); it != characters.rend(); ++it) out.append(*it);
  return out;
}

}  // namespace rpc
