/*
 * Checks Base64 encoding and decoding against the standard test vectors, round trips of every byte
 * value at every length from 0 to 257, skipping of line breaks, and refusal of malformed text,
 * including one bad symbol anywhere in a long text.
 */
#include "text/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(Base64, EncodesTheStandardVectorsWithTheirPadding) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe\xfd", "//79"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(text::Base64Encode(bytes), text) << bytes;
    EXPECT_EQ(text::Base64Decode(text), bytes) << text;
  }
}

TEST(Base64, EveryByteValueSurvivesTheRoundTripAtEveryLength) {
  std::string bytes;
  // Each length is checked before a byte is added, so lengths 0 to 257 are covered; since 37 is
  // odd, i * 37 runs through all 256 byte values.
  for (int i = 0; i < 256 + 2; ++i) {
    EXPECT_EQ(text::Base64Decode(text::Base64Encode(bytes)), bytes) << bytes.size();
    bytes.push_back(static_cast<char>(i * 37));
  }
}

TEST(Base64, DecodingSkipsLineBreaksAndRefusesWhatIsNotBase64) {
  EXPECT_EQ(text::Base64Decode("Zm9v\r\nYmFy"), "foobar");
  // "Zm9" is not a whole four-symbol group, "Zg==Zg==" has padding mid-text, "Z===" has three pad
  // symbols, and a space is not skipped as a line break is.
  for (const char* bad : {"Zm9", "Zm9v!", "Zg==Zg==", "Z===", "Zm 9v"}) {
    EXPECT_EQ(text::Base64Decode(bad), std::nullopt) << bad;
  }
}

TEST(Base64, ALongTextDecodesTheSameWrappedOrNotAndFailsOnOneBadSymbolAnywhere) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(i * 131 + 7));
  // The 1001 bytes leave two over a multiple of three, so the text ends in one '='.
  const std::string text = text::Base64Encode(bytes + "x");  // ends in padding
  std::string wrapped;  // MIME lines of 76 symbols, a break off the four-symbol groups
  for (std::size_t i = 0; i < text.size(); i += 76) wrapped += text.substr(i, 76) + "\r\n";
  // Position 5 falls inside the second four-symbol group, so a break splits a group.
  wrapped.insert(5, "\n");
  EXPECT_EQ(text::Base64Decode(text), bytes + "x");
  EXPECT_EQ(text::Base64Decode(wrapped), bytes + "x");
  // The positions fall at the start, inside the first group, in the middle and inside the last
  // group.
  for (const std::size_t at : {std::size_t{0}, std::size_t{3}, std::size_t{401}, text.size() - 3}) {
    for (const char bad : {'!', '=', '\0', '\x80'}) {
      std::string broken = text;
      broken[at] = bad;
      EXPECT_EQ(text::Base64Decode(broken), std::nullopt) << at << " " << static_cast<int>(bad);
    }
  }
}

}  // namespace
