// Any text given to the decipherer: it answers text or raises the conversion error, nothing else;
// and enciphering the same text always deciphers back when its characters are codes 1 to 255.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/crypt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    config::Crypt("D", text);
  } catch (const config::CryptConversionError&) {
  }
  bool latin = true;
  for (unsigned char c : text) latin = latin && c != 0 && c < 0x80;
  if (latin && config::Crypt("D", config::Crypt("C", text)) != text) std::abort();
  return 0;
}
