// ROWNUM filters become LIMIT.
//
// Oracle numbers the rows as the WHERE clause accepts them, before GROUP BY, aggregates, DISTINCT
// and ORDER BY of the same block. So "WHERE ROWNUM <= n" keeps the first n rows met and only then
// orders (or aggregates) them. PostgreSQL applies LIMIT last, so a block that also orders or
// aggregates is split: the limited rows are selected first in a subquery.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "db/translator/errors.h"
#include "db/translator/passes.h"
#include "db/translator/walk.h"

namespace db::translator {
namespace {

bool IsRownum(const Expr& e) { return e.kind == ExprKind::kKeyword && e.text == "ROWNUM"; }

std::optional<long long> IntegerLiteral(const Expr& e) {
  if (e.kind != ExprKind::kNumber) return std::nullopt;
  if (e.text.find_first_not_of("0123456789") != std::string::npos || e.text.size() > 15) return std::nullopt;
  return std::atoll(e.text.c_str());
}

// The row limit a conjunct imposes, when it is a ROWNUM filter.
std::optional<long long> RownumLimit(const Expr& e, std::string_view sql) {
  if (e.kind != ExprKind::kBinary) return std::nullopt;
  std::string op = e.text;
  const Expr* rownumSide = e.args[0].get();
  const Expr* valueSide = e.args[1].get();
  if (!IsRownum(*rownumSide)) {
    std::swap(rownumSide, valueSide);
    if (op == "<")
      op = ">";
    else if (op == ">")
      op = "<";
    else if (op == "<=")
      op = ">=";
    else if (op == ">=")
      op = "<=";
  }
  if (!IsRownum(*rownumSide)) return std::nullopt;
  const std::optional<long long> n = IntegerLiteral(*valueSide);
  if (!n) throw UnsupportedError("ROWNUM compared with something other than a whole number", sql);
  if (op == "=") return *n == 1 ? 1 : 0;  // ROWNUM = 2 never holds: the first row would have to pass first
  if (op == "<=") return *n;
  if (op == "<") return std::max(0LL, *n - 1);
  if (op == ">" || op == ">=") {
    if ((op == ">" && *n < 1) || (op == ">=" && *n <= 1)) return std::nullopt;  // always true: no limit
    return 0;                                                                   // ROWNUM > n (n >= 1) never holds
  }
  throw UnsupportedError("ROWNUM with operator " + op, sql);
}

bool ContainsRownum(Expr& e) {
  bool found = false;
  ForEachExpr(e, [&](Expr& x) { found = found || IsRownum(x); });
  return found;
}

bool IsAggregate(const Expr& e) {
  if (e.kind != ExprKind::kFunction || e.over || e.names.size() != 1) return false;
  static constexpr std::string_view kAggregates[] = {"COUNT", "SUM",     "MAX",    "MIN",
                                                     "AVG",   "LISTAGG", "STDDEV", "VARIANCE"};
  return std::find(std::begin(kAggregates), std::end(kAggregates), e.names[0].text) != std::end(kAggregates);
}

bool SelectAggregates(Select& s) {
  bool found = !s.groupBy.empty() || s.having != nullptr || s.distinct;
  for (auto& item : s.items) ForEachExpr(*item.expr, [&](Expr& x) { found = found || IsAggregate(x); });
  return found;
}

// The output column name of a select item, when it has a plain one.
std::optional<std::string> OutputName(const SelectItem& item) {
  if (!item.alias.empty()) return item.alias;
  if (item.expr->kind == ExprKind::kColumn) return item.expr->names.back().text;
  return std::nullopt;
}

bool SameColumn(const Expr& a, const Expr& b) {
  if (a.kind != ExprKind::kColumn || b.kind != ExprKind::kColumn || a.names.size() != b.names.size()) return false;
  for (size_t i = 0; i < a.names.size(); ++i) {
    if (a.names[i].text != b.names[i].text) return false;
  }
  return true;
}

// Rewrites an ORDER BY key of the limited block into a reference to the wrapping subquery's
// output columns.
ExprPtr OuterOrderKey(ExprPtr key, const Select& inner, std::string_view sql) {
  if (key->kind == ExprKind::kNumber) return key;
  for (const SelectItem& item : inner.items) {
    const std::optional<std::string> name = OutputName(item);
    if (!name) continue;
    const bool byAlias = key->kind == ExprKind::kColumn && key->names.size() == 1 && key->names[0].text == *name;
    if (byAlias || SameColumn(*key, *item.expr)) {
      auto column = std::make_unique<Expr>(ExprKind::kColumn);
      column->names.push_back({*name, item.aliasQuoted && !item.alias.empty()});
      return column;
    }
  }
  throw UnsupportedError("ROWNUM limit before ORDER BY needs every ORDER BY key in the select list", sql);
}

void ApplyLimit(Query& query, long long limit, std::string_view sql) {
  Select& s = *query.select;
  const bool aggregates = SelectAggregates(s);
  if (aggregates) {
    // Limit the rows of the FROM clause first, then aggregate them.
    if (s.from.size() != 1 || s.from[0]->kind == FromKind::kJoin) {
      throw UnsupportedError("ROWNUM limit with aggregates over more than one table", sql);
    }
    FromPtr source = std::move(s.from[0]);
    std::string alias = source->alias;
    bool aliasQuoted = source->aliasQuoted;
    if (alias.empty() && source->kind == FromKind::kTable) {
      alias = source->table.back().text;
      aliasQuoted = source->table.back().quoted;
    }
    auto inner = std::make_unique<Select>();
    SelectItem star;
    star.expr = std::make_unique<Expr>(ExprKind::kStar);
    inner->items.push_back(std::move(star));
    inner->from.push_back(std::move(source));
    inner->where = std::move(s.where);
    inner->limit = limit;
    auto wrapped = std::make_unique<FromItem>();
    wrapped->kind = FromKind::kSubquery;
    wrapped->query = std::make_unique<Query>();
    wrapped->query->select = std::move(inner);
    wrapped->alias = alias;
    wrapped->aliasQuoted = aliasQuoted;
    s.from.clear();
    s.from.push_back(std::move(wrapped));
    return;
  }
  if (s.orderBy.empty() || limit <= 1) {
    // With at most one row the order cannot matter; Oracle picks the row before ordering.
    s.orderBy.clear();
    s.limit = limit;
    return;
  }
  // Select the first rows met, then order them.
  std::vector<OrderItem> order = std::move(s.orderBy);
  s.orderBy.clear();
  s.limit = limit;
  auto outer = std::make_unique<Select>();
  for (OrderItem& o : order) {
    o.expr = OuterOrderKey(std::move(o.expr), s, sql);
    outer->orderBy.push_back(std::move(o));
  }
  SelectItem star;
  star.expr = std::make_unique<Expr>(ExprKind::kStar);
  outer->items.push_back(std::move(star));
  auto wrapped = std::make_unique<FromItem>();
  wrapped->kind = FromKind::kSubquery;
  wrapped->query = std::make_unique<Query>();
  wrapped->query->select = std::move(query.select);
  wrapped->alias = "ROWNUM_Q";
  outer->from.push_back(std::move(wrapped));
  query.select = std::move(outer);
}

}  // namespace

void RewriteRownumFilters(Statement& statement, std::string_view sql) {
  ForEachQuery(statement, [&](Query& query) {
    if (!query.select || !query.select->where) return;
    Select& s = *query.select;
    std::vector<ExprPtr> kept;
    std::optional<long long> limit;
    for (ExprPtr& c : SplitConjuncts(std::move(s.where))) {
      bool isFilter = false;
      if (c->kind == ExprKind::kBinary && (IsRownum(*c->args[0]) || IsRownum(*c->args[1]))) {
        isFilter = true;
        if (const std::optional<long long> n = RownumLimit(*c, sql)) limit = limit ? std::min(*limit, *n) : *n;
      }
      if (!isFilter) {
        if (ContainsRownum(*c)) throw UnsupportedError("ROWNUM inside a condition other than a row limit", sql);
        kept.push_back(std::move(c));
      }
    }
    s.where = JoinConjuncts(std::move(kept));
    if (limit) ApplyLimit(query, *limit, sql);
  });
}

}  // namespace db::translator
