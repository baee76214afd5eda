#include "text/utf8.h"

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text {

namespace {

// Skips the ASCII run at the start of [in, end) (with rejectNul, a run without NUL), a block at a
// time: the returned position is at most a block before the first byte that ends the run. Most text
// is ASCII, and a photo's Base64 is megabytes of it.
template <bool rejectNul>
const unsigned char* SkipAscii(const unsigned char* in, const unsigned char* end) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  while (end - in >= 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 48));
    __m128i refused = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));  // high bits: not ASCII
    if constexpr (rejectNul) {
      const __m128i nul = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, zero), _mm_cmpeq_epi8(b, zero)),
                                       _mm_or_si128(_mm_cmpeq_epi8(c, zero), _mm_cmpeq_epi8(d, zero)));
      refused = _mm_or_si128(refused, nul);
    }
    if (_mm_movemask_epi8(refused) != 0) break;
    in += 64;
  }
#endif
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  while (end - in >= 8) {
    std::uint64_t word;
    std::memcpy(&word, in, 8);
    std::uint64_t refused = word;
    if constexpr (rejectNul) refused |= (word - kOnes) & ~word;  // sets the high bit of a zero byte
    if ((refused & kHighBits) != 0) break;
    in += 8;
  }
  return in;
}

// The first byte that is not part of well-formed UTF-8 (or, with rejectNul, that is NUL), or npos.
template <bool rejectNul>
std::size_t FindFirstRefused(std::string_view text) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = begin + text.size();
  const auto* in = begin;
  while (in < end) {
    in = SkipAscii<rejectNul>(in, end);
    if (in == end) break;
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
