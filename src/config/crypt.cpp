#include "config/crypt.h"

#include <random>

#include "text/ascii.h"
#include "text/utf8.h"

namespace config {
namespace {

constexpr std::string_view kDefaultKey =
    "K7Q2M9X4T1R8B5N3Z6W0H2J8P4L7D1F9C3V6G0Y5S2A8E4U7I1O3Q9K6M2X8T5R1B7N4Z0W6H3J9P5L2D8F4C1V7G3Y0S6"
    "A7U[";
static_assert(kDefaultKey.size() == kCipherKeyLength);

std::string& ProcessKey() {
  static std::string key(kDefaultKey);
  return key;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, unsigned value) {
  out.push_back(kHexDigits[(value >> 4) & 0xF]);
  out.push_back(kHexDigits[value & 0xF]);
}

// Reads one or two hexadecimal digits starting at the zero-based position; fewer than one digit
// (past the end) or a non-hexadecimal character is a conversion error.
unsigned ReadHex(std::string_view src, std::size_t position) {
  const std::string_view digits = position < src.size() ? src.substr(position, 2) : std::string_view{};
  if (digits.empty()) throw CryptConversionError("texto cifrado incompleto: faltam dígitos hexadecimais");
  unsigned value = 0;
  for (char c : digits) {
    const int digit = text::HexDigitValue(c);
    if (digit < 0) throw CryptConversionError("'" + std::string(digits) + "' não é um valor hexadecimal válido");
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

// The next code point of UTF-8 text; a byte that starts no valid sequence stands for itself.
char32_t NextCodePoint(std::string_view src, std::size_t& i) {
  const text::Utf8Sequence sequence = text::DecodeUtf8(src, i);
  const char32_t code = sequence.valid ? sequence.codePoint : static_cast<unsigned char>(src[i]);
  i += sequence.length;
  return code;
}

class KeyCursor {
 public:
  explicit KeyCursor(std::string_view key) : key_(key) {}
  // Advances first, then answers the key character: the key is cycled from its first character.
  unsigned Next() {
    position_ = position_ < key_.size() ? position_ + 1 : 1;
    return static_cast<unsigned char>(key_[position_ - 1]);
  }

 private:
  std::string_view key_;
  std::size_t position_ = 0;
};

std::string Decipher(std::string_view src, std::string_view key) {
  unsigned offset = ReadHex(src, 0);
  std::size_t position = 2;  // zero-based
  KeyCursor cursor(key);
  std::string out;
  // One character at least: the loop tests its end only after a character has been read.
  do {
    const unsigned value = ReadHex(src, position);
    unsigned code = value ^ cursor.Next();
    code = code <= offset ? code + 255 - offset : code - offset;
    text::AppendUtf8(out, code);
    offset = value;
    position += 2;
  } while (position + 1 < src.size());
  return out;
}

std::string EncipherFrom(unsigned offset, std::string_view src, std::string_view key) {
  std::string out;
  out.reserve(2 + 2 * src.size());
  AppendHex(out, offset);
  KeyCursor cursor(key);
  for (std::size_t i = 0; i < src.size();) {
    const char32_t code = NextCodePoint(src, i);
    unsigned value = static_cast<unsigned>((code + offset) % 255);
    value ^= cursor.Next();
    AppendHex(out, value);
    offset = value;
  }
  return out;
}

// The offset a text starts from is drawn at random. The sum is taken modulo 255, so a character 255
// (ÿ) following an offset of 255 comes back as 0: such a draw, 1 in 256 for a text with ÿ, is drawn
// again, so that what is stored always deciphers to what was given. A character above 255 never comes
// back whatever the draw, and is kept as the cipher has always written it.
std::string Encipher(std::string_view src, std::string_view key) {
  static thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<unsigned> offsets(0, 255);
  std::string out = EncipherFrom(offsets(random), src, key);
  for (int draw = 1; draw < 16 && Decipher(out, key) != src; ++draw) out = EncipherFrom(offsets(random), src, key);
  return out;
}

}  // namespace

std::string_view DefaultCipherKey() { return kDefaultKey; }

void CheckCipherKey(std::string_view key) {
  if (key.size() != kCipherKeyLength) throw std::invalid_argument("a chave de criptografia deve ter 98 caracteres");
  for (char c : key)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '['))
      throw std::invalid_argument("a chave de criptografia aceita só letras maiúsculas, dígitos e \"[\"");
}

std::string_view CipherKey() { return ProcessKey(); }

void SetCipherKey(std::string key) {
  CheckCipherKey(key);
  ProcessKey() = std::move(key);
}

std::string Crypt(std::string_view Action, std::string_view Src) { return Crypt(Action, Src, CipherKey()); }

std::string Crypt(std::string_view Action, std::string_view Src, std::string_view key) {
  if (Src.empty()) return {};
  if (Action == "C") return Encipher(Src, key);
  if (Action == "D") return Decipher(Src, key);
  return {};
}

}  // namespace config
