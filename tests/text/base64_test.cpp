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
  for (int i = 0; i < 256 + 2; ++i) {
    EXPECT_EQ(text::Base64Decode(text::Base64Encode(bytes)), bytes) << bytes.size();
    bytes.push_back(static_cast<char>(i * 37));
  }
}

TEST(Base64, DecodingSkipsLineBreaksAndRefusesWhatIsNotBase64) {
  EXPECT_EQ(text::Base64Decode("Zm9v\r\nYmFy"), "foobar");
  for (const char* bad : {"Zm9", "Zm9v!", "Zg==Zg==", "Z===", "Zm 9v"}) {
    EXPECT_EQ(text::Base64Decode(bad), std::nullopt) << bad;
  }
}

}  // namespace
