/*
 * Walks the syntax tree for the rewrite passes. ForEachQuery reaches every query through
 * set-operation sides, select lists, FROM items, conditions and DML parts, calling the callback on
 * a query before reading its children, so children the callback adds or replaces are the ones
 * walked. ForEachExpr visits expression nodes without entering subqueries. SplitConjuncts and
 * JoinConjuncts take a condition apart at AND and rebuild it.
 */
#include "db/translator/walk.h"

#include <utility>

namespace db::translator {
namespace {

// VisitExprQueries and VisitQuery recurse into each other, so one must be declared first.
void VisitQuery(Query& query, const std::function<void(Query&)>& visit);

void VisitExprQueries(Expr& expr, const std::function<void(Query&)>& visit) {
  // An expression's own subquery is visited before any subqueries in its arguments, window clause
  // or WITHIN GROUP keys.
  if (expr.query) VisitQuery(*expr.query, visit);
  for (auto& arg : expr.args) {
    if (arg) VisitExprQueries(*arg, visit);
  }
  if (expr.over) {
    for (auto& e : expr.over->partitionBy) VisitExprQueries(*e, visit);
    for (auto& o : expr.over->orderBy) VisitExprQueries(*o.expr, visit);
  }
  for (auto& o : expr.withinGroup) VisitExprQueries(*o.expr, visit);
}

void VisitFrom(FromItem& item, const std::function<void(Query&)>& visit) {
  if (item.query) VisitQuery(*item.query, visit);
  if (item.left) VisitFrom(*item.left, visit);
  if (item.right) VisitFrom(*item.right, visit);
  if (item.on) VisitExprQueries(*item.on, visit);
}

void VisitQuery(Query& query, const std::function<void(Query&)>& visit) {
  // The callback runs before left, right or select are read, so a select it wraps or replaces is
  // walked in its new shape.
  visit(query);
  if (query.left) VisitQuery(*query.left, visit);
  if (query.right) VisitQuery(*query.right, visit);
  for (auto& o : query.orderBy) VisitExprQueries(*o.expr, visit);
  if (Select* s = query.select.get()) {
    for (auto& item : s->items) VisitExprQueries(*item.expr, visit);
    for (auto& f : s->from) VisitFrom(*f, visit);
    if (s->where) VisitExprQueries(*s->where, visit);
    for (auto& g : s->groupBy) VisitExprQueries(*g, visit);
    if (s->having) VisitExprQueries(*s->having, visit);
    for (auto& o : s->orderBy) VisitExprQueries(*o.expr, visit);
  }
}

}  // namespace

void ForEachQuery(Statement& statement, const std::function<void(Query&)>& visit) {
  // The top-level query comes first, then the VALUES rows, SET values, DML WHERE and procedure
  // call, which are searched only for subqueries inside them.
  if (statement.query) VisitQuery(*statement.query, visit);
  for (auto& row : statement.values) {
    for (auto& e : row) VisitExprQueries(*e, visit);
  }
  for (auto& a : statement.assignments) VisitExprQueries(*a.value, visit);
  if (statement.where) VisitExprQueries(*statement.where, visit);
  if (statement.call) VisitExprQueries(*statement.call, visit);
}

void ForEachExpr(Expr& expr, const std::function<void(Expr&)>& visit) {
  visit(expr);
  for (auto& arg : expr.args) {
    if (arg) ForEachExpr(*arg, visit);
  }
  if (expr.over) {
    for (auto& e : expr.over->partitionBy) ForEachExpr(*e, visit);
    for (auto& o : expr.over->orderBy) ForEachExpr(*o.expr, visit);
  }
  for (auto& o : expr.withinGroup) ForEachExpr(*o.expr, visit);
}

// An explicit stack avoids recursion, and pushing args[1] before args[0] pops the left side first,
// so conjuncts keep source order: (a AND b) AND c gives a, b, c.
std::vector<ExprPtr> SplitConjuncts(ExprPtr condition) {
  std::vector<ExprPtr> out;
  if (!condition) return out;
  std::vector<ExprPtr> stack;
  stack.push_back(std::move(condition));
  while (!stack.empty()) {
    ExprPtr e = std::move(stack.back());
    stack.pop_back();
    // Only a parenthesis directly around an AND is unwrapped; a parenthesised OR stays one
    // conjunct, parentheses included.
    if (e->kind == ExprKind::kParen && e->args[0]->kind == ExprKind::kBinary && e->args[0]->text == "AND") {
      stack.push_back(std::move(e->args[0]));
      continue;
    }
    if (e->kind == ExprKind::kBinary && e->text == "AND") {
      stack.push_back(std::move(e->args[1]));
      stack.push_back(std::move(e->args[0]));
      continue;
    }
    out.push_back(std::move(e));
  }
  return out;
}

// Builds a left-deep chain: [a, b, c] becomes (a AND b) AND c, and a single condition is returned
// unchanged.
ExprPtr JoinConjuncts(std::vector<ExprPtr> conjuncts) {
  ExprPtr result;
  for (auto& c : conjuncts) {
    if (!result) {
      result = std::move(c);
      continue;
    }
    auto both = std::make_unique<Expr>(ExprKind::kBinary);
    both->text = "AND";
    both->args.push_back(std::move(result));
    both->args.push_back(std::move(c));
    result = std::move(both);
  }
  return result;
}

}  // namespace db::translator
