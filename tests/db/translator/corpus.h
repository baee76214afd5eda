#pragma once
// The acceptance corpus: Oracle statements as the server builds them, read from corpus.sql.
#include <string>
#include <vector>

namespace translator_corpus {

struct Statement {
  std::string name;
  std::string sql;
};

// Reads the corpus file: each "-- name" line names the statement on the next line; the first
// comment block (before the first blank line) is the file's header. Throws std::runtime_error.
std::vector<Statement> Load();
// The statement called `name`; throws std::runtime_error when absent.
std::string Find(const std::string& name);

}  // namespace translator_corpus
