#pragma once
// Readers the domain tests share to look at what a call left behind: the rows of a native statement
// on the test's database, the files under a folder, and the tail of the log from a given line on.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/erp_database.h"

namespace testsupport {

// The rows of a native (untranslated) statement, each row's columns as the device texts joined with
// '|' (null as empty), in the statement's order.
std::vector<std::string> Rows(const ErpDatabase& erp, const std::string& nativeSql);
// The only row of such a statement ("" when there is none; more than one is a test failure).
std::string Row(const ErpDatabase& erp, const std::string& nativeSql);

// The regular files under folder, as relative paths with '/', sorted.
std::vector<std::string> FilesUnder(const std::filesystem::path& folder);

// The texts from the last occurrence of `first` on (empty when it is not there).
std::vector<std::string> LogFrom(const std::vector<std::string>& log, const std::string& first);

}  // namespace testsupport
