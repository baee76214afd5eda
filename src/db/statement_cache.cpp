/*
 * Keeps prepared queries of one connection, looked up by their text. Keepable decides which texts
 * qualify. RunsAgain notes first runs by hash in a ring of kSightings slots, so a text is prepared
 * only on its second run. Keep stores the prepared statement in a list of at most kKept entries,
 * oldest first. Take hands a statement back out and removes it, so the same statement is never
 * handed out twice at once. Clear empties both lists.
 */
#include "db/statement_cache.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "db/odbc_util.h"
#include "text/ascii.h"

namespace db {

namespace {

std::size_t HashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

bool StartsWithWord(std::string_view text, std::string_view word) {
  // The text must be longer than the word, so a bare "SELECT" is rejected; the next byte must not
  // continue an identifier: "SELECTED" fails, "SELECT*" and "WITH(" pass.
  if (text.size() <= word.size() || !text::EqualsIgnoreCase(text.substr(0, word.size()), word)) return false;
  const auto next = static_cast<unsigned char>(text[word.size()]);
  return !std::isalnum(next) && next != '_';
}

}  // namespace

StatementCache::StatementCache() = default;
StatementCache::~StatementCache() = default;

bool StatementCache::Keepable(std::string_view text, bool hasParameters) {
  if (hasParameters) return false;
  // Leading blanks and opening parentheses are skipped, so "(SELECT a FROM t) UNION ..." counts as
  // a query.
  const std::size_t first = text.find_first_not_of(" \t\r\n(");
  if (first == std::string_view::npos) return false;
  text.remove_prefix(first);
  return StartsWithWord(text, "SELECT") || StartsWithWord(text, "WITH");
}

std::unique_ptr<odbc::Statement> StatementCache::Take(std::string_view text) {
  const std::size_t hash = HashOf(text);
  const auto it =
      std::find_if(kept_.begin(), kept_.end(), [&](const Entry& e) { return e.hash == hash && e.text == text; });
  if (it == kept_.end()) return nullptr;
  std::unique_ptr<odbc::Statement> statement = std::move(it->statement);
  kept_.erase(it);
  return statement;
}

bool StatementCache::RunsAgain(std::string_view text) {
  const std::size_t hash = HashOf(text);
  const auto seen = std::find(sightings_.begin(), sightings_.end(), hash);
  if (seen != sightings_.end()) {
    *seen = 0;  // a place for the next one-off text; this one is prepared now
    return true;
  }
  if (sightings_.size() < kSightings) {
    sightings_.push_back(hash);
  } else {
    // Once the ring is full, slots are overwritten in turn, the oldest sighting first.
    sightings_[nextSighting_] = hash;
    nextSighting_ = (nextSighting_ + 1) % kSightings;
  }
  return false;
}

void StatementCache::Keep(std::string_view text, std::unique_ptr<odbc::Statement> statement) {
  // The front is the least recently used entry, because Take removes an entry and Keep appends it
  // again after its run.
  if (kept_.size() >= kKept) kept_.erase(kept_.begin());
  kept_.push_back(Entry{HashOf(text), std::string(text), std::move(statement)});
}

void StatementCache::Clear() {
  kept_.clear();
  sightings_.clear();
  nextSighting_ = 0;
}

}  // namespace db
