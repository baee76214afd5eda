// JSON string escaping in both modes and both hex-digit cases, and restyling whole documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/json_escape.h"
#include "text/utf8.h"

namespace {

using text::HexCase;
using text::JsonEscape;

// Each row names a case and gives the expected quoted JSON for both modes written with lower-case
// hex; the tests derive the upper-case forms with UpperHex.
struct EscapeRow {
  const char* name;
  std::string text;
  std::string utf8;        // kUtf8, either hex case
  std::string asciiLower;  // kAscii, HexCase::kLower
};

// The upper-case form of the same escapes: only the hex digits after \u change.
std::string UpperHex(std::string json) {
  for (std::size_t at = json.find("\\u"); at != std::string::npos; at = json.find("\\u", at + 2))
    for (std::size_t i = at + 2; i < at + 6; ++i)
      if (json[i] >= 'a' && json[i] <= 'f') json[i] = static_cast<char>(json[i] - 'a' + 'A');
  return json;
}

const std::vector<EscapeRow> kRows = {
    {"Empty", "", R"("")", R"("")"},
    {"Plain", "Rua das Flores, 10", R"("Rua das Flores, 10")", R"("Rua das Flores, 10")"},
    {"QuotesAndBackslash", R"(a"b\c/d)", R"("a\"b\\c/d")", R"("a\"b\\c/d")"},
    {"NamedControls", "l1\r\nl2\tx\b\f", R"("l1\r\nl2\tx\b\f")", R"("l1\r\nl2\tx\b\f")"},
    {"OtherControlsAndDelete", std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\"",
     "\"\\u0000\\u0001\\u001f\x7f\""},
    {"Accents", "São – Ação", "\"São – Ação\"", R"("S\u00e3o \u2013 A\u00e7\u00e3o")"},
    {"OutsideTheBasicPlane", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\"", R"("\ud83d\ude00")"},
    {"LargestCodePoint", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\"", R"("\udbff\udfff")"},
    {"StrayBytes",
     "a\xE7"
     "b\xC3",
     "\"a\xEF\xBF\xBD"
     "b\xEF\xBF\xBD\"",
     R"("a\ufffdb\ufffd")"},
    {"Surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", R"("\ufffd\ufffd\ufffd")"},
};

TEST(JsonEscape, WritesEachModeAndHexCase) {
  for (const EscapeRow& r : kRows) {
    for (HexCase hex : {HexCase::kLower, HexCase::kUpper}) {
      const std::string lowerOrUpper = hex == HexCase::kLower ? r.asciiLower : UpperHex(r.asciiLower);
      // The leading "[" checks that the call appends after what the string already holds.
      std::string utf8 = "[", ascii = "[";
      text::AppendJsonString(utf8, r.text, JsonEscape::kUtf8, hex);
      text::AppendJsonString(ascii, r.text, JsonEscape::kAscii, hex);
      EXPECT_EQ(utf8, "[" + (hex == HexCase::kLower ? r.utf8 : UpperHex(r.utf8))) << r.name;
      EXPECT_EQ(ascii, "[" + lowerOrUpper) << r.name;
      // kUtf8 output must be valid UTF-8 even for stray input bytes, and kAscii output must stay
      // below 0x80.
      EXPECT_TRUE(text::IsValidUtf8(utf8)) << r.name;
      for (unsigned char c : ascii) EXPECT_LT(c, 0x80) << r.name;
    }
  }
}

TEST(JsonEscape, StaysWithinTheRoomItAsksFor) {
  // The worst inputs of each mode, written into exactly the room promised and a guard behind it.
  const std::string worst[] = {std::string(64, '\x01'), std::string(64, '\xFF'), std::string(64, '"'),
                               "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", std::string("\xE7\xE7\xE7\xE7")};
  for (const std::string& in : worst) {
    const std::size_t room = text::kMaxJsonBytesPerByte * in.size();
    // The 16 '#' bytes after the room catch any write past it; they are checked once after both
    // modes have written.
    std::string buffer(room + 16, '#');
    char* end = text::WriteJsonStringBody<JsonEscape::kAscii, HexCase::kUpper>(buffer.data(), in);
    EXPECT_LE(end, buffer.data() + room);
    end = text::WriteJsonStringBody<JsonEscape::kUtf8, HexCase::kUpper>(buffer.data(), in);
    EXPECT_LE(end, buffer.data() + room);
    EXPECT_EQ(buffer.substr(room), std::string(16, '#'));
  }
}

std::string RestyleJson(std::string_view json, JsonEscape escape, HexCase hex) {
  std::string out;
  text::AppendRestyledJson(out, json, escape, hex);
  return out;
}

TEST(RestyleJson, TouchesOnlyWhatTheModeAsks) {
  struct Row {
    const char* name;
    std::string json, utf8, ascii;
  };
  for (const Row& r : {
           Row{"AsciiDocument", R"({"a":"x\"y\\z\n","b":[1,null]})", R"({"a":"x\"y\\z\n","b":[1,null]})",
               R"({"a":"x\"y\\z\n","b":[1,null]})"},
           Row{"Accents", R"({"n":"ç","m":"😀"})", R"({"n":"ç","m":"😀"})", R"({"n":"\u00e7","m":"\ud83d\ude00"})"},
           Row{"StrayByte", "{\"n\":\"a\xE7o\"}", "{\"n\":\"a\xEF\xBF\xBDo\"}", R"({"n":"a\ufffdo"})"},
       }) {
    EXPECT_EQ(RestyleJson(r.json, JsonEscape::kUtf8, HexCase::kLower), r.utf8) << r.name;
    EXPECT_EQ(RestyleJson(r.json, JsonEscape::kAscii, HexCase::kLower), r.ascii) << r.name;
    EXPECT_EQ(RestyleJson(r.json, JsonEscape::kAscii, HexCase::kUpper), UpperHex(r.ascii)) << r.name;
  }
}

}  // namespace
