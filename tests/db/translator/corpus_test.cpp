// Every corpus statement is translated and executed through the real data-access layer against a
// fresh stand-in ERP database: the stand-in schema accepts it and PostgreSQL runs the translation.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "corpus.h"
#include "db/error.h"
#include "db/query.h"
#include "tests/support/erp_database.h"

namespace {

bool IsQuery(const std::string& sql) {
  size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  return sql.compare(i, 6, "SELECT") == 0 || sql.compare(i, 6, "select") == 0;
}

constexpr const char* kForeignKeyViolation = "23503";

class CorpusStatement : public ::testing::TestWithParam<translator_corpus::Statement> {};

TEST_P(CorpusStatement, RunsOnTheStandIn) {
  testsupport::ErpDatabase erp;
  auto connection = erp.Connect();
  db::Query query(*connection);
  const std::string& sql = GetParam().sql;
  try {
    if (IsQuery(sql)) {
      query.Open(sql);
    } else {
      query.Execute(sql);
    }
  } catch (const db::Error& e) {
    // A line whose placeholder values name no document has been translated, planned and run up to
    // the foreign key that refuses it.
    if (e.sqlstate() != kForeignKeyViolation) FAIL() << e.what() << " [" << e.sqlstate() << "]\nsent: " << query.sentText();
  } catch (const std::exception& e) {
    FAIL() << e.what() << "\nsent: " << query.sentText();
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusStatement, ::testing::ValuesIn(translator_corpus::Load()),
                         [](const ::testing::TestParamInfo<translator_corpus::Statement>& param) {
                           return param.param.name;
                         });

}  // namespace
