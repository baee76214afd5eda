// Strict UTF-8: decoding one sequence, finding the first ill-formed byte, sanitising, encoding and
// reversal by code point.
#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"

namespace {

// On ill-formed input DecodeUtf8 gives U+FFFD, length 1 and not valid, so a caller skips a single
// byte.
struct DecodeRow {
  const char* name;
  std::string bytes;
  char32_t codePoint;
  unsigned length;
  bool valid;
};

TEST(DecodeUtf8, AcceptsExactlyTheWellFormedSequences) {
  // The rows take each sequence length at its smallest and largest value, the overlong forms just
  // below them, the edges of the surrogate range, the code points above U+10FFFF, a lone
  // continuation byte, a bad second or third byte and a sequence cut short.
  for (const DecodeRow& r : {
           DecodeRow{"Ascii", "A", U'A', 1, true},
           DecodeRow{"Nul", std::string(1, '\0'), 0, 1, true},
           DecodeRow{"SmallestTwoBytes", "\xC2\x80", 0x80, 2, true},
           DecodeRow{"LargestTwoBytes", "\xDF\xBF", 0x7FF, 2, true},
           DecodeRow{"OverlongTwoBytes", "\xC1\xBF", 0xFFFD, 1, false},
           DecodeRow{"SmallestThreeBytes", "\xE0\xA0\x80", 0x800, 3, true},
           DecodeRow{"OverlongThreeBytes", "\xE0\x9F\xBF", 0xFFFD, 1, false},
           DecodeRow{"LastBeforeSurrogates", "\xED\x9F\xBF", 0xD7FF, 3, true},
           DecodeRow{"Surrogate", "\xED\xA0\x80", 0xFFFD, 1, false},
           DecodeRow{"FirstAfterSurrogates", "\xEE\x80\x80", 0xE000, 3, true},
           DecodeRow{"LargestThreeBytes", "\xEF\xBF\xBF", 0xFFFF, 3, true},
           DecodeRow{"SmallestFourBytes", "\xF0\x90\x80\x80", 0x10000, 4, true},
           DecodeRow{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 0xFFFD, 1, false},
           DecodeRow{"Emoji", "\xF0\x9F\x98\x80", 0x1F600, 4, true},
           DecodeRow{"LargestCodePoint", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
           DecodeRow{"BeyondUnicode", "\xF4\x90\x80\x80", 0xFFFD, 1, false},
           DecodeRow{"LeadF5", "\xF5\x80\x80\x80", 0xFFFD, 1, false},
           DecodeRow{"LoneContinuation", "\x80", 0xFFFD, 1, false},
           DecodeRow{"LatinOneByte", "\xE7o", 0xFFFD, 1, false},
           DecodeRow{"BadSecondByte",
                     "\xC3"
                     "a",
                     0xFFFD, 1, false},
           DecodeRow{"BadThirdByte",
                     "\xE2\x82"
                     "a",
                     0xFFFD, 1, false},
           DecodeRow{"CutShort", "\xE2\x82", 0xFFFD, 1, false},
       }) {
    const text::Utf8Sequence s = text::DecodeUtf8(r.bytes, 0);
    EXPECT_EQ(s.codePoint, r.codePoint) << r.name;
    EXPECT_EQ(s.length, r.length) << r.name;
    EXPECT_EQ(s.valid, r.valid) << r.name;
  }
}

TEST(DecodeUtf8, NeverReadsPastTheEnd) {
  // "€" with the end placed inside the sequence: the bytes beyond it must not complete it.
  const std::string euro = "\xE2\x82\xAC";
  // The pointer overload reads [begin, end), so end can cut inside the string's own bytes, which
  // are still there in memory.
  const auto* begin = reinterpret_cast<const unsigned char*>(euro.data());
  // Ends 1 and 2 fall inside the three-byte euro sign, so neither may decode.
  for (std::size_t end = 1; end < euro.size(); ++end) EXPECT_FALSE(text::DecodeUtf8(begin, begin + end).valid) << end;
  EXPECT_EQ(text::DecodeUtf8(begin, begin + 3).codePoint, 0x20AC);
}

TEST(FindInvalidUtf8, GivesTheOffsetOfTheFirstIllFormedByte) {
  struct Row {
    std::string text;
    std::size_t offset;
  };
  const std::size_t none = std::string_view::npos;
  // The offset is that of the byte that starts the ill-formed sequence: for a surrogate or a
  // four-byte sequence cut short it is the lead byte, 2 and 3 here.
  for (const Row& r : {
           Row{"", none},
           Row{"plain ascii text, longer than eight bytes", none},
           Row{"São João – Ação 😀", none},
           Row{"\xE7", 0},
           Row{"12345678\xE7", 8},         // just after a run read eight bytes at a time
           Row{"1234567\xC3\xA7\xFF", 9},  // a valid sequence across the eight-byte boundary
           Row{"0123456789abcdef\x80", 16},
           Row{"ab\xED\xA0\x80", 2},
           Row{"abc\xF0\x9F\x98", 3},
       }) {
    EXPECT_EQ(text::FindInvalidUtf8(r.text), r.offset) << r.text;
    // IsValidUtf8 must agree with FindInvalidUtf8 finding nothing.
    EXPECT_EQ(text::IsValidUtf8(r.text), r.offset == none) << r.text;
  }
}

TEST(FindInvalidUtf8OrNul, StopsAtTheFirstNulOrIllFormedByteWhereverItFallsInAWord) {
  using namespace std::string_literals;
  struct Row {
    std::string text;
    std::size_t offset;
  };
  const std::size_t none = std::string_view::npos;
  // The rows put the NUL or bad byte first, inside or last in an eight-byte word and in the next
  // word, and when both occur the earlier offset wins: 12 for the NUL before 0xFF, 8 for 0xFF
  // before the NUL.
  for (const Row& r : {
           Row{"", none},
           Row{"\x01\x01\x01\x01\x01\x01\x01\x01\x7F\x01", none},  // bytes next to zero are no NUL
           Row{"São João – Ação 😀, longer than a word", none},
           Row{"\0"s, 0},
           Row{"abc\0efgh"s, 3},
           Row{"abcdefg\0"s, 7},
           Row{"\x01\x01\x01\x01\x01\x01\x01\x01\0"s, 8},
           Row{"0123456789ab\0\xFF"s, 12},
           Row{"01234567\xFF\0"s, 8},
       }) {
    EXPECT_EQ(text::FindInvalidUtf8OrNul(r.text), r.offset) << r.text;
  }
  // The plain search accepts a NUL, unlike the OrNul variant.
  EXPECT_EQ(text::FindInvalidUtf8("abc\0efgh"s), none);  // a NUL is valid UTF-8
}

TEST(FindInvalidUtf8OrNul, FindsTheRefusedByteAtEveryPlaceOfALongAsciiText) {
  // Long runs are read in blocks of 64 bytes, then words of 8: every place in and across them.
  const std::string ascii(200, 'A');
  // Each of the 200 places is tried with a NUL, a byte that can never start a sequence and a lone
  // continuation byte.
  for (std::size_t place = 0; place < ascii.size(); ++place) {
    for (const char refused : {'\0', '\xFF', '\x80'}) {
      std::string text = ascii;
      text[place] = refused;
      EXPECT_EQ(text::FindInvalidUtf8OrNul(text), place) << place << " " << int(refused);
      // FindInvalidUtf8 treats the NUL as valid, so only the other two bytes are found.
      EXPECT_EQ(text::FindInvalidUtf8(text), refused == '\0' ? std::string_view::npos : place) << place;
    }
    // The two-byte sequence and a later stray byte need three places, so the last two places are
    // skipped: place 197 puts "ç" at 197 and 198 and 0xFF at 199.
    if (place + 3 > ascii.size()) continue;
    std::string accented = ascii;  // a valid sequence anywhere, then a stray byte further on
    accented.replace(place, 2, "\xC3\xA7");
    EXPECT_EQ(text::FindInvalidUtf8OrNul(accented), std::string_view::npos) << place;
    accented.back() = '\xFF';
    EXPECT_EQ(text::FindInvalidUtf8OrNul(accented), accented.size() - 1) << place;
  }
}

TEST(SanitizeUtf8, ReplacesEachStrayByteAndKeepsEveryCharacter) {
  struct Row {
    std::string in, out;
  };
  // Each byte of an ill-formed sequence is replaced separately, so a four-byte sequence cut after
  // three bytes gives three U+FFFD, not one.
  for (const Row& r : {
           Row{"", ""},
           Row{"ação 😀", "ação 😀"},
           Row{"a\xE7o", "a\xEF\xBF\xBDo"},
           Row{"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is three stray bytes
           Row{"ç\xF0\x9F\x98"
               "a",
               "ç\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
               "a"},
           Row{"\xC3", "\xEF\xBF\xBD"},
       }) {
    const std::string out = text::SanitizeUtf8(r.in);
    EXPECT_EQ(out, r.out) << r.in;
    EXPECT_TRUE(text::IsValidUtf8(out));
  }
}

TEST(EncodeUtf8, RoundTripsEveryLengthAndReplacesNonCharacters) {
  struct Row {
    char32_t codePoint;
    std::size_t length;
  };
  for (const Row& r :
       {Row{0x00, 1}, Row{0x7F, 1}, Row{0x80, 2}, Row{0xE7, 2}, Row{0x7FF, 2}, Row{0x800, 3}, Row{0xD7FF, 3},
        Row{0xE000, 3}, Row{0xFFFF, 3}, Row{0x10000, 4}, Row{0x1F600, 4}, Row{0x10FFFF, 4}}) {
    // The "x" prefix checks that the call appends, and the decode then starts at offset 1.
    std::string out = "x";
    text::AppendUtf8(out, r.codePoint);
    // ASSERT ends the test on a wrong length, since the decode checks would then read the wrong
    // bytes.
    ASSERT_EQ(out.size(), 1 + r.length) << std::hex << static_cast<std::uint32_t>(r.codePoint);
    const text::Utf8Sequence back = text::DecodeUtf8(out, 1);
    EXPECT_TRUE(back.valid) << std::hex << static_cast<std::uint32_t>(r.codePoint);
    EXPECT_EQ(back.codePoint, r.codePoint);
    EXPECT_EQ(back.length, r.length);
  }
  // Surrogates and values above U+10FFFF are written as the replacement character's bytes.
  for (char32_t notScalar : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0x7FFFFFFF}}) {
    std::string out;
    text::AppendUtf8(out, notScalar);
    EXPECT_EQ(out, text::kReplacementUtf8) << std::hex << static_cast<std::uint32_t>(notScalar);
  }
}

TEST(ReverseUtf8, ReversesCharactersNotBytes) {
  struct Row {
    std::string in, out;
  };
  // A stray byte is reversed as one character, and a cut-short "\xC3" stays apart from the 'a'
  // after it.
  for (const Row& r : {
           Row{"", ""}, Row{"abc", "cba"}, Row{"ação😀", "😀oãça"},
           Row{"a\xFF"
               "b",
               "b\xFF"
               "a"},  // a stray byte is one character, kept
           Row{"\xC3"
               "a\xC3\xA7",
               "ç"
               "a\xC3"},  // a cut-short sequence is not joined to the next
       }) {
    EXPECT_EQ(text::ReverseUtf8(r.in), r.out) << r.in;
  }
}

}  // namespace
