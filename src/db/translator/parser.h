#pragma once
// Recursive-descent parser for the Oracle statement subset (queries, INSERT, UPDATE, DELETE,
// procedure calls).
#include <string_view>

#include "db/translator/ast.h"

namespace db::translator {

// Nesting deeper than this (parentheses, subqueries, CASE, function arguments) is refused, so a
// hostile statement cannot exhaust the stack.
inline constexpr int kMaxNestingDepth = 120;

// Parses exactly one statement (an optional trailing ';' is allowed). Throws TranslateError.
Statement ParseStatement(std::string_view sql);

}  // namespace db::translator
