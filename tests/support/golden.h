#pragma once
// Golden records of what the server sends the ERP: a test records a remote call's statements and
// procedure calls (db::StatementRecorder) and compares them with a file under tests/golden/, the
// statements and calls exactly as the ERP must receive them, written from the statement texts the
// server is built to send, with the fixture's values spliced (docs/database.md, "Golden records").
//
// The file: one entry per statement or call, in order, separated by blank lines; an entry is the
// statement as sent (one line, byte for byte) and its named parameters, one "  :NAME = <literal>"
// line each, or a "CALL ..." line. Lines starting with "-- " before an entry are comments (why a
// statement differs on purpose from its first form, what the fixture is) and are not compared.
//
//   db::StatementRecorder recorder;
//   client.Get(RestPath("GetJSONListaHistorico_Pedido", {...}));
//   goldentest::ExpectGolden("history/GetListaHistorico_Pedido.page", recorder.Take());
//
// SYNC_GOLDEN_REFRESH=1 in the environment rewrites the files the tests compare with what was
// recorded, keeping their comments (after a deliberate change only; docs/database.md says when).
#include <string>
#include <string_view>
#include <vector>

namespace goldentest {

// One entry of a golden file: its comment lines and its text.
struct GoldenEntry {
  std::vector<std::string> comments;
  std::string text;
};

std::vector<GoldenEntry> ParseGolden(std::string_view content);
std::string FormatGolden(const std::vector<GoldenEntry>& entries);

// "" when expected and recorded texts are equal, else a readable account of the differences: the
// first differing entry with both texts and a caret under the first differing character, then the
// entries only one side has.
std::string GoldenDiff(const std::vector<std::string>& expected, const std::vector<std::string>& recorded);

// Compares recorded with tests/golden/<name>.sql (a gtest failure naming the file and showing the
// difference); with SYNC_GOLDEN_REFRESH=1 writes the file instead.
void ExpectGolden(const std::string& name, const std::vector<std::string>& recorded);

}  // namespace goldentest
