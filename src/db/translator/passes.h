#pragma once
// Structural rewrites applied to a parsed statement before printing.
#include <string_view>

#include "db/translator/ast.h"

namespace db::translator {

// ROWNUM filters (ROWNUM = 1, ROWNUM <= n, ROWNUM < n) become a row limit applied where Oracle
// applies them: before the block's ORDER BY, GROUP BY and aggregates. `sql` is for error messages.
void RewriteRownumFilters(Statement& statement, std::string_view sql);

// Old-style (+) predicates become LEFT JOINs; only the (+) predicates move into ON, every other
// predicate stays in WHERE.
void RewriteOuterJoins(Statement& statement, std::string_view sql);

}  // namespace db::translator
