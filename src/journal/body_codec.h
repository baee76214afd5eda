#pragma once
// The journal's bodies: zlib-compressed for storage, and their SHA-256 in lower-case hex.
#include <string>
#include <string_view>

namespace journal {

std::string Sha256Hex(std::string_view bytes);
// zlib's format at its fastest level (the journal's writer thread runs it, not the call).
std::string Compress(std::string_view bytes);
// Throws std::runtime_error when the data is not what Compress wrote or inflates past `expectedSize`.
std::string Decompress(std::string_view compressed, std::size_t expectedSize);

}  // namespace journal
