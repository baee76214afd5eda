#include "text/base64.h"

#include <array>

namespace text {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<signed char, 256> MakeReverse() {
  std::array<signed char, 256> table{};
  for (auto& entry : table) entry = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  return table;
}
constexpr std::array<signed char, 256> kReverse = MakeReverse();

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* p = out.data();
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3, p += 4) {
    const unsigned v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    p[0] = kAlphabet[(v >> 18) & 63];
    p[1] = kAlphabet[(v >> 12) & 63];
    p[2] = kAlphabet[(v >> 6) & 63];
    p[3] = kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {  // the padding '=' is already in place
    const unsigned v = (in[i] << 16) | (rest == 2 ? in[i + 1] << 8 : 0);
    p[0] = kAlphabet[(v >> 18) & 63];
    p[1] = kAlphabet[(v >> 12) & 63];
    if (rest == 2) p[2] = kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  // Room for every symbol being data; the size is cut to what was written at the end.
  std::string out((text.size() + 3) / 4 * 3, '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  char* p = out.data();
  // Whole groups of four alphabet symbols, three bytes each: nearly all of a picture's text. The
  // first group holding anything else (padding, a line break, a bad character) ends this loop, and
  // the rest goes symbol by symbol.
  std::size_t i = 0;
  for (; i + 4 <= text.size(); i += 4, p += 3) {
    const int a = kReverse[in[i]], b = kReverse[in[i + 1]], c = kReverse[in[i + 2]], d = kReverse[in[i + 3]];
    if ((a | b | c | d) < 0) break;
    const unsigned v = (static_cast<unsigned>(a) << 18) | (static_cast<unsigned>(b) << 12) |
                       (static_cast<unsigned>(c) << 6) | static_cast<unsigned>(d);
    p[0] = static_cast<char>(v >> 16);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
    p[2] = static_cast<char>(v & 0xFF);
  }
  unsigned buffer = 0;
  int bits = 0;
  std::size_t symbols = i, padding = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') continue;
    if (c == '=') {
      ++padding;
      ++symbols;
      continue;
    }
    const int value = kReverse[in[i]];
    if (value < 0 || padding > 0) return std::nullopt;
    ++symbols;
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      *p++ = static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  if (symbols % 4 != 0 || padding > 2) return std::nullopt;
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

}  // namespace text
