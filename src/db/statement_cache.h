#pragma once
// The queries a connection keeps prepared, by their text.
//
// A query that runs a second time on a connection is prepared then and kept: its later runs only
// execute it, and the database neither parses nor plans it again (PostgreSQL keeps the plan with the
// prepared statement; Oracle finds the cursor without a parse). Texts seen once are remembered by
// their hash only, so the many texts that carry a device's values never take a place. Only queries
// (SELECT, WITH) without parameters are kept: the application splices its values into the text, and
// a parameter's type would otherwise become part of a kept plan.
//
// A kept statement has no open cursor, no bound column and rests outside the connection's
// statement watch: for the pool it is not an open statement of a call. The cache belongs to one
// connection handle and is emptied before that handle disconnects.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db::odbc {
class Statement;
}

namespace db {

class StatementCache {
 public:
  static constexpr std::size_t kKept = 32;
  static constexpr std::size_t kSightings = 256;

  StatementCache();
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // Whether the text may be kept: a query (SELECT or WITH first) without parameter markers.
  static bool Keepable(std::string_view text, bool hasParameters);

  // The kept statement of this text, taken out of the cache (null when none is kept).
  std::unique_ptr<odbc::Statement> Take(std::string_view text);
  // Notes a run of a text that is not kept; true when it ran before, so that it is worth preparing.
  bool RunsAgain(std::string_view text);
  // Keeps a prepared statement whose run has ended; the least recently used one is freed when full.
  void Keep(std::string_view text, std::unique_ptr<odbc::Statement> statement);
  // Frees every kept statement (before the connection handle goes).
  void Clear();

 private:
  struct Entry {
    std::size_t hash;
    std::string text;
    std::unique_ptr<odbc::Statement> statement;
  };
  std::vector<Entry> kept_;             // the most recently used last
  std::vector<std::size_t> sightings_;  // hashes of texts run once, a ring of kSightings
  std::size_t nextSighting_ = 0;
};

}  // namespace db
