#pragma once
// Traversal helpers over the syntax tree shared by the rewrite passes.
#include <functional>
#include <vector>

#include "db/translator/ast.h"

namespace db::translator {

// Calls `visit` for every query of the statement, nested ones (FROM, expressions) after the
// query that contains them. Queries added by `visit` itself are visited too.
void ForEachQuery(Statement& statement, const std::function<void(Query&)>& visit);

// Calls `visit` for every expression node below `expr` (itself included), not descending into
// subqueries.
void ForEachExpr(Expr& expr, const std::function<void(Expr&)>& visit);

// Splits a condition at its top-level ANDs (parentheses around an AND are looked through).
std::vector<ExprPtr> SplitConjuncts(ExprPtr condition);
// Joins conditions with AND; null for an empty list.
ExprPtr JoinConjuncts(std::vector<ExprPtr> conjuncts);

}  // namespace db::translator
