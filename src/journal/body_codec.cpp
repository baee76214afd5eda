/*
 * Hashes and compresses journal bodies. Sha256Hex turns OpenSSL's SHA-256 digest into lower-case
 * hex. Compress deflates with zlib at its fastest level. Decompress inflates into a buffer of the
 * recorded size and throws unless exactly that many bytes come out.
 */
#include "journal/body_codec.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <stdexcept>

namespace journal {

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 indisponível");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex(length * 2, '0');
  for (unsigned int i = 0; i < length; ++i) {
    // Each digest byte becomes two hex digits, high nibble first, so 0xa7 gives "a7" and a 32-byte
    // digest gives 64 characters.
    hex[2 * i] = kHex[digest[i] >> 4];
    hex[2 * i + 1] = kHex[digest[i] & 15];
  }
  return hex;
}

std::string Compress(std::string_view bytes) {
  // compressBound is zlib's worst-case output size, so compress2 never runs out of room; the
  // string is then cut to the size actually written.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), Z_BEST_SPEED) != Z_OK)
    throw std::runtime_error("falha ao comprimir o corpo");
  out.resize(size);
  return out;
}

std::string Decompress(std::string_view compressed, std::size_t expectedSize) {
  std::string out(expectedSize, '\0');
  uLongf size = static_cast<uLongf>(expectedSize);
  // A one-byte buffer for an empty body: zlib wants somewhere to write.
  char empty = 0;
  Bytef* target = expectedSize == 0 ? reinterpret_cast<Bytef*>(&empty) : reinterpret_cast<Bytef*>(out.data());
  // A body that inflates past expectedSize makes uncompress fail for lack of room, and one that
  // inflates to less fails the size check, so both throw.
  if (uncompress(target, &size, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK ||
      size != expectedSize)
    throw std::runtime_error("corpo gravado ilegível");
  return out;
}

}  // namespace journal
