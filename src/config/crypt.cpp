#include "config/crypt.h"

#include <random>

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

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads one or two hexadecimal digits starting at the zero-based position; fewer than one digit
// (past the end) or a non-hexadecimal character is a conversion error.
unsigned ReadHex(std::string_view src, std::size_t position) {
  const std::string_view digits = position < src.size() ? src.substr(position, 2) : std::string_view{};
  if (digits.empty())
    throw CryptConversionError("texto cifrado incompleto: faltam dígitos hexadecimais");
  unsigned value = 0;
  for (char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0)
      throw CryptConversionError("'" + std::string(digits) + "' não é um valor hexadecimal válido");
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

// Decodes the next code point of UTF-8 text; a byte that does not start a valid sequence stands for
// itself.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length > 1 && i + length <= text.size()) {
    char32_t code = lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) valid = false;
      code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (valid && code >= smallest && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
      i += length;
      return code;
    }
  }
  ++i;
  return lead;
}

void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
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

std::string Encipher(std::string_view src, std::string_view key) {
  static thread_local std::mt19937 random{std::random_device{}()};
  unsigned offset = std::uniform_int_distribution<unsigned>(0, 255)(random);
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
    AppendUtf8(out, code);
    offset = value;
    position += 2;
  } while (position + 1 < src.size());
  return out;
}

}  // namespace

std::string_view DefaultCipherKey() { return kDefaultKey; }

void CheckCipherKey(std::string_view key) {
  if (key.size() != kCipherKeyLength)
    throw std::invalid_argument("a chave de criptografia deve ter 98 caracteres");
  for (char c : key)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '['))
      throw std::invalid_argument(
          "a chave de criptografia aceita só letras maiúsculas, dígitos e \"[\"");
}

std::string_view CipherKey() { return ProcessKey(); }

void SetCipherKey(std::string key) {
  CheckCipherKey(key);
  ProcessKey() = std::move(key);
}

std::string Crypt(std::string_view Action, std::string_view Src) {
  return Crypt(Action, Src, CipherKey());
}

std::string Crypt(std::string_view Action, std::string_view Src, std::string_view key) {
  if (Src.empty()) return {};
  if (Action == "C") return Encipher(Src, key);
  if (Action == "D") return Decipher(Src, key);
  return {};
}

}  // namespace config
