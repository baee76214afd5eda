#include "db/translator/translator.h"

namespace db {

// Placeholder until the Oracle-subset parser lands: statements pass unchanged.
std::string TranslateOracleToPostgres(std::string_view oracle_sql) { return std::string(oracle_sql); }

}  // namespace db
