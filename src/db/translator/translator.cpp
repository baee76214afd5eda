#include "db/translator/translator.h"

#include "db/translator/cache.h"
#include "db/translator/errors.h"
#include "db/translator/parser.h"
#include "db/translator/passes.h"
#include "db/translator/printer.h"

namespace db {
namespace translator {

std::string TranslateUncached(std::string_view oracle_sql) {
  if (oracle_sql.size() > kMaxStatementBytes) {
    throw UnsupportedError("statement longer than " + std::to_string(kMaxStatementBytes) + " bytes",
                           oracle_sql.substr(0, 200));
  }
  Statement statement = ParseStatement(oracle_sql);
  RewriteRownumFilters(statement, oracle_sql);
  RewriteOuterJoins(statement, oracle_sql);
  return Printer(oracle_sql).Statement(statement);
}

}  // namespace translator

std::string TranslateOracleToPostgres(std::string_view oracle_sql) {
  static translator::TranslationCache cache(translator::kCacheCapacity);
  if (auto hit = cache.Find(oracle_sql)) return std::move(*hit);
  std::string translated = translator::TranslateUncached(oracle_sql);
  cache.Store(oracle_sql, translated);
  return translated;
}

}  // namespace db
