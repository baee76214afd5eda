#pragma once
// The reversible cipher of the configuration file's connection values. Enciphering ("C") turns a text
// into upper-case hexadecimal digits: two for a random offset, then two per character; deciphering
// ("D") turns them back. Characters are Unicode code points (the text is UTF-8); codes 1 to 255
// survive a round trip, higher ones do not.
#include <stdexcept>
#include <string>
#include <string_view>

namespace config {

// Malformed enciphered text: digits that are not hexadecimal, or text too short to hold a character.
class CryptConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kCipherKeyLength = 98;

// The key used when the configuration names none.
std::string_view DefaultCipherKey();

// Throws std::invalid_argument unless the key has 98 characters, each an upper-case letter, a digit
// or "[".
void CheckCipherKey(std::string_view key);

// The process-wide key: set once during start-up, before other threads run.
std::string_view CipherKey();
void SetCipherKey(std::string key);

// Action "C" enciphers, "D" deciphers (exact, upper case); any other action or an empty Src gives
// empty text. Deciphering throws CryptConversionError for malformed text.
std::string Crypt(std::string_view Action, std::string_view Src);
std::string Crypt(std::string_view Action, std::string_view Src, std::string_view key);

}  // namespace config
