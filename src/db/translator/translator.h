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

// Rewrites one Oracle statement (query, DML or block) into PostgreSQL for the stand-in ERP.
std::string TranslateOracleToPostgres(std::string_view oracle_sql);

}  // namespace db
