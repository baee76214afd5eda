/*
 * Reads the corpus file at SYNC_TRANSLATOR_CORPUS into named statements. Lines before the first
 * blank line are header, and each later "-- name" line names the next non-blank line. Find reloads
 * the whole file on every call and returns the first match.
 */
#include "corpus.h"

#include <fstream>
#include <stdexcept>

namespace translator_corpus {

std::vector<Statement> Load() {
  std::ifstream in(SYNC_TRANSLATOR_CORPUS);
  if (!in) throw std::runtime_error("cannot read " + std::string(SYNC_TRANSLATOR_CORPUS));
  std::vector<Statement> out;
  std::string line;
  bool header = true;
  std::string pendingName;
  while (std::getline(in, line)) {
    if (line.empty()) {
      header = false;
      continue;
    }
    if (header) continue;
    if (line.rfind("-- ", 0) == 0) {
      pendingName = line.substr(3);
      continue;
    }
    // A statement line with no name before it throws, and so does a second line after a single
    // name, because the name is cleared once used.
    if (pendingName.empty()) throw std::runtime_error("corpus statement without a name: " + line);
    out.push_back({pendingName, line});
    pendingName.clear();
  }
  return out;
}

std::string Find(const std::string& name) {
  for (const Statement& s : Load()) {
    if (s.name == name) return s.sql;
  }
  throw std::runtime_error("no corpus statement " + name);
}

}  // namespace translator_corpus
