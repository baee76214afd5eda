#pragma once
// Oracle-to-PostgreSQL statement translator used by the stand-in ERP dialect.
#include <stdexcept>
#include <string>
#include <string_view>

namespace db {

// Raised for a statement the translator cannot parse; the message shows the statement.
class TranslateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Rewrites one Oracle statement (query, DML or procedure call) into PostgreSQL for the stand-in
// ERP. Results are cached by statement text (thread-safe, bounded). Throws TranslateError.
std::string TranslateOracleToPostgres(std::string_view oracleSql);

namespace translator {

// The same translation without the cache (for benchmarks and the fuzz target).
std::string TranslateUncached(std::string_view oracleSql);

// Statements longer than this are refused (no statement the server builds comes near it).
inline constexpr size_t kMaxStatementBytes = 1 << 20;
// Distinct statement texts remembered by the cache.
inline constexpr size_t kCacheCapacity = 4096;

}  // namespace translator
}  // namespace db
