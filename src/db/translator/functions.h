#pragma once
// Oracle built-in functions whose PostgreSQL form differs: name, arguments or null handling.
#include <string>

#include "db/translator/ast.h"
#include "db/translator/printer.h"

namespace db::translator {

// Prints `call` when it is an Oracle built-in with its own rule; false for any other function,
// which prints unchanged.
bool PrintOracleFunction(Printer& printer, const Expr& call, std::string& out);

// The PostgreSQL type for an Oracle type name of CAST (VARCHAR2(10) -> VARCHAR(10), DATE ->
// TIMESTAMP(0), NUMBER -> NUMERIC).
std::string PostgresType(const std::string& oracleType);

}  // namespace db::translator
