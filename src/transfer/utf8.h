// Decoding one UTF-8 sequence, strictly (no overlong forms, no surrogates, nothing above U+10FFFF).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace transfer::utf8 {

inline constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

struct Decoded {
    std::uint32_t codePoint;  // U+FFFD when the sequence is invalid
    unsigned length;          // bytes consumed: the sequence, or 1 for an invalid byte
    bool valid;
};

// Decodes the sequence starting at `in` (a byte >= 0x80), never reading at or past `end`.
inline Decoded decode(const unsigned char* in, const unsigned char* end) {
    const Decoded invalid{0xFFFD, 1, false};
    const unsigned char lead = in[0];
    unsigned length;
    std::uint32_t cp;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return invalid;
    }
    if (end - in < static_cast<long>(length)) return invalid;
    if (in[1] < low || in[1] > high) return invalid;
    cp = (cp << 6) | (in[1] & 0x3F);
    for (unsigned i = 2; i < length; ++i) {
        if ((in[i] & 0xC0) != 0x80) return invalid;
        cp = (cp << 6) | (in[i] & 0x3F);
    }
    return {cp, length, true};
}

// The offset of the first byte of `text` that is not part of valid UTF-8, or npos.
inline std::size_t firstInvalid(std::string_view text) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = begin + text.size();
    const auto* in = begin;
    while (in < end) {
        if (end - in >= 8) {  // ASCII runs eight bytes at a time
            std::uint64_t w;
            std::memcpy(&w, in, 8);
            if ((w & 0x8080808080808080ull) == 0) {
                in += 8;
                continue;
            }
        }
        if (*in < 0x80) {
            ++in;
            continue;
        }
        const Decoded d = decode(in, end);
        if (!d.valid) return static_cast<std::size_t>(in - begin);
        in += d.length;
    }
    return std::string_view::npos;
}

}  // namespace transfer::utf8
