// ASCII case folding, comparison without case, and percent-decoding.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/ascii.h"
#include "text/percent.h"

namespace {

struct CaseRow {
  std::string text, upper, lower;
};

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  for (const CaseRow& r : {
           CaseRow{"", "", ""},
           CaseRow{"Select nvl(a,0) From t_1$#", "SELECT NVL(A,0) FROM T_1$#", "select nvl(a,0) from t_1$#"},
           CaseRow{"@[`{", "@[`{", "@[`{"},        // the neighbours of the letters are not letters
           CaseRow{"Ação é", "AçãO é", "ação é"},  // UTF-8 bytes are left alone whatever the locale
           CaseRow{"\xC0\xE0\xFF", "\xC0\xE0\xFF", "\xC0\xE0\xFF"},
       }) {
    EXPECT_EQ(text::ToUpperAscii(r.text), r.upper) << r.text;
    EXPECT_EQ(text::ToLowerAscii(r.text), r.lower) << r.text;
  }
}

TEST(AsciiCase, ComparesWithoutCase) {
  struct Row {
    std::string_view a, b;
    bool equal;
  };
  for (const Row& r : {
           Row{"", "", true},
           Row{"TServerMethods1", "tservermethods1", true},
           Row{"dssession", "DSSESSION", true},
           Row{"abc", "abcd", false},
           Row{"@", "`", false},  // differ only in bit 0x20 and are not letters
           Row{"[", "{", false},
           Row{"É", "é", false},  // not ASCII: compared as bytes
           Row{"a", "b", false},
       }) {
    EXPECT_EQ(text::EqualsIgnoreCase(r.a, r.b), r.equal) << r.a << " / " << r.b;
    EXPECT_EQ(text::EqualsIgnoreCase(r.b, r.a), r.equal) << r.b << " / " << r.a;
  }
}

TEST(AsciiCase, ReadsHexDigitsOfEitherCase) {
  const std::string digits = "0123456789abcdefABCDEF";
  for (std::size_t i = 0; i < digits.size(); ++i)
    EXPECT_EQ(text::HexDigitValue(digits[i]), i < 16 ? static_cast<int>(i) : static_cast<int>(i) - 6) << digits[i];
  for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0'}) EXPECT_EQ(text::HexDigitValue(c), -1) << c;
}

TEST(PercentDecode, DecodesEscapesAndRefusesMalformedOnes) {
  struct Row {
    std::string_view in;
    std::optional<std::string> out;
  };
  for (const Row& r : {
           Row{"", ""},
           Row{"abc", "abc"},
           Row{"%41%62c", "Abc"},
           Row{"%c3%A7", "ç"},
           Row{"%22EchoString%22", "\"EchoString\""},
           Row{"a+b", "a+b"},  // a path, not a form: '+' is not a space
           Row{"%25", "%"},
           Row{"%00", std::string(1, '\0')},
           Row{"%", std::nullopt},
           Row{"%4", std::nullopt},
           Row{"a%2", std::nullopt},
           Row{"%G1", std::nullopt},
           Row{"%1G", std::nullopt},
       }) {
    EXPECT_EQ(text::PercentDecode(r.in), r.out) << r.in;
  }
}

}  // namespace
