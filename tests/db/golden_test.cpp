// The golden-record helpers: a file's entries and comments read back as written, and a difference
// shown where it is.
#include "tests/support/golden.h"

#include <gtest/gtest.h>

namespace {

using goldentest::GoldenDiff;
using Texts = std::vector<std::string>;

// Comment lines belong to the entry that follows them, and the quoted "--" in the parameter line
// stays in the entry text. Formatting the parsed entries must give back the exact file, blank
// lines included.
TEST(GoldenFile, ReadsEntriesAndTheirCommentsAndWritesThemBack) {
  const std::string file =
      "-- the fixture: operator 1\n"
      "-- ordered by code: a mend\n"
      "SELECT A FROM T WHERE B = :B\n"
      "  :B = 'x -- y'\n"
      "\n"
      "CALL PCK.P(0 => null, 1 => out)\n"
      "\n"
      "-- closing\n"
      "SELECT 1 FROM DUAL\n";
  const auto entries = goldentest::ParseGolden(file);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].comments, (Texts{"-- the fixture: operator 1", "-- ordered by code: a mend"}));
  EXPECT_EQ(entries[0].text, "SELECT A FROM T WHERE B = :B\n  :B = 'x -- y'");
  EXPECT_EQ(entries[1].comments, Texts{});
  EXPECT_EQ(entries[1].text, "CALL PCK.P(0 => null, 1 => out)");
  EXPECT_EQ(entries[2].text, "SELECT 1 FROM DUAL");
  EXPECT_EQ(goldentest::FormatGolden(entries), file);
  // Leading and trailing blank lines and CRLF endings give no extra entries.
  EXPECT_EQ(goldentest::ParseGolden("\n\nSELECT 1\r\n\n\n").size(), 1u) << "extra blank lines and CRLF";
}

TEST(GoldenFile, DiffPointsAtTheFirstDifferentCharacterAndNamesMissingOrExtraEntries) {
  EXPECT_EQ(GoldenDiff({"SELECT 1", "SELECT 2"}, {"SELECT 1", "SELECT 2"}), "");
  const std::string lostBlank = GoldenDiff({"SELECT A FROM T WHERE X = 1"}, {"SELECT A FROM T WHERE X= 1"});
  // Characters are counted from 1, and position 24 is the space before "=". The caret sits under
  // it, after the 12-character "  expected: " prefix.
  EXPECT_NE(lostBlank.find("entry 1 differs at character 24:\n"
                           "  expected: SELECT A FROM T WHERE X = 1\n"
                           "  recorded: SELECT A FROM T WHERE X= 1\n"
                           "                                   ^\n"),
            std::string::npos)
      << lostBlank;
  const std::string param = GoldenDiff({"SELECT :A\n  :A = 'x'"}, {"SELECT :A\n  :A = 'y'"});
  // For a multi-line entry only the differing line is shown. The caret is at position 9 of that
  // line, 'x' against 'y'.
  EXPECT_NE(param.find("  expected:   :A = 'x'\n  recorded:   :A = 'y'\n                    ^\n"), std::string::npos)
      << param;
  const std::string extra = GoldenDiff({"SELECT 1"}, {"SELECT 1", "CALL P(0 => 1)"});
  // An entry beyond the shorter list is named by its 1-based number and indented by four spaces.
  EXPECT_NE(extra.find("entry 2 sent but not expected:\n    CALL P(0 => 1)"), std::string::npos) << extra;
  const std::string missing = GoldenDiff({"SELECT 1", "SELECT 2"}, {"SELECT 1"});
  EXPECT_NE(missing.find("entry 2 expected but not sent:\n    SELECT 2"), std::string::npos) << missing;
  // 200 a's, then b or c.
  std::string expectedLong(201, 'a'), recordedLong(201, 'a');
  expectedLong.back() = 'b';
  recordedLong.back() = 'c';
  const std::string longLine = GoldenDiff({expectedLong}, {recordedLong});
  // The 201-character lines differ at their last character, so the shown line is cut to "..." plus
  // the 61 characters that end at the difference.
  EXPECT_NE(longLine.find("  expected: ..." + std::string(60, 'a') + "b\n"), std::string::npos) << longLine;
}

}  // namespace
