/*
 * Translates one Oracle statement to PostgreSQL text by parsing it, running the ROWNUM and
 * outer-join rewrite passes over the tree, and printing the result. The public entry point puts a
 * process-wide cache, keyed by statement text, in front of that pipeline.
 */
#include "db/translator/translator.h"

#include "db/translator/cache.h"
#include "db/translator/errors.h"
#include "db/translator/parser.h"
#include "db/translator/passes.h"
#include "db/translator/printer.h"

namespace db {
namespace translator {

std::string TranslateUncached(std::string_view oracleSql) {
  // Oversized statements are refused before parsing, and the error carries only the first 200
  // bytes of the text.
  if (oracleSql.size() > kMaxStatementBytes) {
    throw UnsupportedError("statement longer than " + std::to_string(kMaxStatementBytes) + " bytes",
                           oracleSql.substr(0, 200));
  }
  Statement statement = ParseStatement(oracleSql);
  RewriteRownumFilters(statement, oracleSql);
  RewriteOuterJoins(statement, oracleSql);
  return Printer(oracleSql).Statement(statement);
}

}  // namespace translator

std::string TranslateOracleToPostgres(std::string_view oracleSql) {
  static translator::TranslationCache cache(translator::kCacheCapacity);
  // A hit skips parsing entirely; on a miss, a translation that throws never reaches Store, so
  // failures are not cached.
  if (auto hit = cache.Find(oracleSql)) return std::move(*hit);
  std::string translated = translator::TranslateUncached(oracleSql);
  cache.Store(oracleSql, translated);
  return translated;
}

}  // namespace db
