/*
 * Parses golden files into entries of comment lines and text, writes entries back in the same
 * layout, and compares recorded statement texts with a file's texts. ExpectGolden reads
 * tests/golden/<name>.sql under the source directory. When SYNC_GOLDEN_REFRESH is exactly "1" it
 * rewrites that file from what was recorded, keeping the comments of entries by position;
 * otherwise it reports GoldenDiff's account as a gtest failure. GoldenDiff finds the first
 * differing entry and character, shows both lines around it with a caret, and then lists the
 * entries only one side has.
 */
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tests/support/erp_database.h"

namespace goldentest {

namespace {

// Only "--" alone or "-- " followed by text counts; a line like "--x" is entry text.
bool IsComment(std::string_view line) { return line == "--" || line.substr(0, 3) == "-- "; }

std::vector<std::string> Texts(const std::vector<GoldenEntry>& entries) {
  std::vector<std::string> texts;
  for (const GoldenEntry& e : entries) texts.push_back(e.text);
  return texts;
}

// The line of text holding position pos, and pos's column in it.
std::pair<std::string_view, std::size_t> LineAt(std::string_view text, std::size_t pos) {
  pos = std::min(pos, text.size());
  // Searching from pos - 1 keeps a newline at pos as the end of this line: in "ab\ncd" with pos 2,
  // start is 0, end is 2, the line is "ab" and the column is 2.
  const std::size_t start = pos == 0 ? 0 : text.rfind('\n', pos - 1) + 1;  // npos + 1 == 0
  std::size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  return {text.substr(start, end - start), pos - start};
}

// At most 60 characters either side of column, with "..." where cut; column moves with the cut.
std::string Around(std::string_view line, std::size_t& column) {
  // With column 100 in a 300-character line, from is 40 and to is 160, so out is "..." plus 120
  // characters and the column becomes 100 - 40 + 3 = 63, still under the same character.
  const std::size_t from = column > 60 ? column - 60 : 0;
  const std::size_t to = std::min(line.size(), column + 60);
  std::string out = from > 0 ? "..." : "";
  column = column - from + out.size();
  out.append(line.substr(from, to - from));
  if (to < line.size()) out += "...";
  return out;
}

std::string Indented(const std::string& text) {
  std::string out = "    ";
  for (char c : text) {
    out.push_back(c);
    if (c == '\n') out += "    ";
  }
  return out;
}

}  // namespace

std::vector<GoldenEntry> ParseGolden(std::string_view content) {
  std::vector<GoldenEntry> entries;
  GoldenEntry current;
  bool inText = false;
  auto finish = [&] {
    // An entry is kept only once it has text, so comment lines followed by a blank line or the end
    // of input are dropped.
    if (inText) entries.push_back(std::move(current));
    current = {};
    inText = false;
  };
  while (!content.empty()) {
    const std::size_t nl = content.find('\n');
    std::string_view line = content.substr(0, nl);
    // A last line without a trailing newline is still read, and content then becomes empty to end
    // the loop.
    content = nl == std::string_view::npos ? std::string_view() : content.substr(nl + 1);
    // A CR before the LF is dropped, so files with Windows line ends parse the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) {
      finish();
    } else if (!inText && IsComment(line)) {
      current.comments.emplace_back(line);
    } else {
      if (inText) current.text.push_back('\n');
      current.text.append(line);
      inText = true;
    }
  }
  finish();
  return entries;
}

std::string FormatGolden(const std::vector<GoldenEntry>& entries) {
  std::string out;
  for (const GoldenEntry& e : entries) {
    // The blank line between entries is what ParseGolden later splits on.
    if (!out.empty()) out.push_back('\n');
    for (const std::string& c : e.comments) out += c + "\n";
    out += e.text + "\n";
  }
  return out;
}

std::string GoldenDiff(const std::vector<std::string>& expected, const std::vector<std::string>& recorded) {
  std::string out;
  const std::size_t common = std::min(expected.size(), recorded.size());
  std::size_t i = 0;
  while (i < common && expected[i] == recorded[i]) ++i;
  if (i < common) {
    const std::string& e = expected[i];
    const std::string& r = recorded[i];
    std::size_t pos = 0;
    while (pos < e.size() && pos < r.size() && e[pos] == r[pos]) ++pos;
    auto [eLine, eColumn] = LineAt(e, pos);
    auto [rLine, rColumn] = LineAt(r, pos);
    std::size_t column = eColumn;
    const std::string eShown = Around(eLine, column);
    std::size_t rShownColumn = rColumn;
    const std::string rShown = Around(rLine, rShownColumn);
    out += "entry " + std::to_string(i + 1) + " differs at character " + std::to_string(pos + 1) + ":\n";
    out += "  expected: " + eShown + "\n";
    out += "  recorded: " + rShown + "\n";
    // Each side's column has been shifted by its own cut, so the caret goes under the larger of
    // the two.
    out += "            " + std::string(std::max(column, rShownColumn), ' ') + "^\n";
    out += "  expected entry:\n" + Indented(e) + "\n  recorded entry:\n" + Indented(r) + "\n";
    // Equal entries after the first difference are skipped, so later differences are noted once
    // and not shown in full.
    ++i;
    while (i < common && expected[i] == recorded[i]) ++i;
    if (i < common) out += "(and entries from " + std::to_string(i + 1) + " on differ too)\n";
  }
  for (std::size_t k = common; k < expected.size(); ++k)
    out += "entry " + std::to_string(k + 1) + " expected but not sent:\n" + Indented(expected[k]) + "\n";
  for (std::size_t k = common; k < recorded.size(); ++k)
    out += "entry " + std::to_string(k + 1) + " sent but not expected:\n" + Indented(recorded[k]) + "\n";
  return out;
}

void ExpectGolden(const std::string& name, const std::vector<std::string>& recorded) {
  const std::filesystem::path file = testsupport::SourceDir() / "tests" / "golden" / (name + ".sql");
  std::vector<GoldenEntry> entries;
  if (std::filesystem::exists(file)) entries = ParseGolden(testsupport::ReadFile(file));
  const char* refresh = std::getenv("SYNC_GOLDEN_REFRESH");
  // Any other value, including "0", compares instead of rewriting.
  if (refresh != nullptr && std::string_view(refresh) == "1") {
    // resize keeps the comments of the first entries, drops surplus entries and adds new ones
    // without comments.
    entries.resize(recorded.size());
    for (std::size_t i = 0; i < recorded.size(); ++i) entries[i].text = recorded[i];
    std::filesystem::create_directories(file.parent_path());
    testsupport::WriteFile(file, FormatGolden(entries));
    return;
  }
  if (!std::filesystem::exists(file)) {
    ADD_FAILURE() << "no golden file " << file.string() << " (write it from the statement texts; "
                  << "SYNC_GOLDEN_REFRESH=1 writes what was recorded, to check line by line)";
    return;
  }
  const std::string diff = GoldenDiff(Texts(entries), recorded);
  if (!diff.empty())
    ADD_FAILURE() << "what the server sent differs from " << file.string() << "\n"
                  << diff
                  << "(SYNC_GOLDEN_REFRESH=1 rewrites the file, after a deliberate change only: docs/database.md)";
}

}  // namespace goldentest
