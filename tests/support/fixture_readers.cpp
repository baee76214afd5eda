/*
 * Runs a native statement on a fresh connection to the test database and flattens each row into
 * one '|'-joined string of device renderings, with Row requiring at most one such row. FilesUnder
 * walks a folder recursively into sorted relative '/' paths of its regular files. LogFrom cuts a
 * log down to its tail from the last occurrence of a given line.
 */
#include "tests/support/fixture_readers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "db/query.h"
#include "db/value.h"

namespace testsupport {

std::vector<std::string> Rows(const ErpDatabase& erp, const std::string& nativeSql) {
  auto connection = erp.Connect();
  db::Query query(*connection);
  // The empty braces pass no parameters; kNative sends the text as written.
  query.Open(nativeSql, {}, db::Sql::kNative);
  std::vector<std::string> rows;
  for (std::size_t row = 0; row < query.rowCount(); ++row) {
    std::string line;
    for (std::size_t column = 0; column < query.columnCount(); ++column) {
      if (column) line += "|";
      line += db::RenderForDevice(query.at(row, column));
    }
    rows.push_back(line);
  }
  return rows;
}

std::string Row(const ErpDatabase& erp, const std::string& nativeSql) {
  const std::vector<std::string> rows = Rows(erp, nativeSql);
  // EXPECT_LE records a failure but does not stop the test, so with several rows the first is
  // still returned.
  EXPECT_LE(rows.size(), 1u) << nativeSql;
  return rows.empty() ? std::string() : rows[0];
}

std::vector<std::string> FilesUnder(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(folder).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> LogFrom(const std::vector<std::string>& log, const std::string& first) {
  // Searching with reverse iterators finds the last occurrence, and base() - 1 turns it back into
  // a forward iterator at that element: log {a, b, a, c} with first "a" gives {a, c}.
  const auto found = std::find(log.rbegin(), log.rend(), first);
  if (found == log.rend()) return {};
  return std::vector<std::string>(found.base() - 1, log.end());
}

}  // namespace testsupport
