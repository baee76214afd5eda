#include "text/utf8.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace text {

namespace {

// The first byte that is not part of well-formed UTF-8 (or, with rejectNul, that is NUL), or npos.
template <bool rejectNul>
std::size_t FindFirstRefused(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = begin + text.size();
  const auto* in = begin;
  while (in < end) {
    if (end - in >= 8) {  // ASCII runs eight bytes at a time: most text is ASCII
      std::uint64_t word;
      std::memcpy(&word, in, 8);
      std::uint64_t refused = word;
      if constexpr (rejectNul) refused |= (word - kOnes) & ~word;  // sets the high bit of a zero byte
      if ((refused & kHighBits) == 0) {
        in += 8;
        continue;
      }
    }
    if (*in < 0x80) {
      if (rejectNul && *in == 0) return static_cast<std::size_t>(in - begin);
      ++in;
      continue;
    }
    const Utf8Sequence sequence = DecodeUtf8(in, end);
    if (!sequence.valid) return static_cast<std::size_t>(in - begin);
    in += sequence.length;
  }
  return std::string_view::npos;
}

}  // namespace

std::size_t FindInvalidUtf8(std::string_view text) { return FindFirstRefused<false>(text); }

std::size_t FindInvalidUtf8OrNul(std::string_view text) { return FindFirstRefused<true>(text); }

std::string SanitizeUtf8(std::string_view text) {
  std::size_t bad = FindInvalidUtf8(text);
  std::string out(text.substr(0, bad));
  if (bad == std::string_view::npos) return out;
  out.reserve(text.size() + 2 * (text.size() - bad));
  for (std::size_t pos = bad; pos < text.size();) {
    const Utf8Sequence sequence = DecodeUtf8(text, pos);
    if (sequence.valid)
      out.append(text.substr(pos, sequence.length));
    else
      out += kReplacementUtf8;
    pos += sequence.length;
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  char buffer[4];
  out.append(buffer, static_cast<std::size_t>(WriteUtf8(buffer, codePoint) - buffer));
}

std::string ReverseUtf8(std::string_view text) {
  std::vector<std::string_view> characters;
  characters.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const unsigned length = DecodeUtf8(text, pos).length;
    characters.push_back(text.substr(pos, length));
    pos += length;
  }
  std::string out;
  out.reserve(text.size());
  for (auto it = characters.rbegin(); it != characters.rend(); ++it) out.append(*it);
  return out;
}

}  // namespace text
