/*
 * Whole-string ASCII case folding and case-insensitive comparison, built on the header's
 * per-character folds, so bytes above 0x7F pass unchanged.
 */
#include "text/ascii.h"

#include <algorithm>

namespace text {

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToUpperAscii(c);
  return out;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToLowerAscii(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Different sizes are unequal before any byte is compared.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ToLowerAscii(x) == ToLowerAscii(y); });
}

}  // namespace text
