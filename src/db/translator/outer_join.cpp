// Old-style (+) outer joins become LEFT JOINs.
//
// A WHERE conjunct whose columns of one table T carry (+) makes T the optional side of an outer
// join with the other tables the conjunct names. Oracle evaluates those conjuncts as the join
// condition and every other conjunct after the join, so exactly the (+) conjuncts move into
// "LEFT JOIN T ON ..."; the rest (also conditions on T without (+)) stays in WHERE. The FROM list
// is rebuilt as a chain in which each optional table follows the tables it depends on; tables
// without (+) keep their order and are joined with CROSS JOIN, which means the same as the comma.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/translator/errors.h"
#include "db/translator/passes.h"
#include "db/translator/walk.h"

namespace db::translator {
namespace {

// The name by which columns refer to a FROM item: its alias, or its table name.
void CollectAliases(const FromItem& item, size_t index, std::map<std::string, size_t>& out) {
  switch (item.kind) {
    case FromKind::kTable:
      out[item.alias.empty() ? item.table.back().text : item.alias] = index;
      break;
    case FromKind::kSubquery:
      if (!item.alias.empty()) out[item.alias] = index;
      break;
    case FromKind::kJoin:
      CollectAliases(*item.left, index, out);
      CollectAliases(*item.right, index, out);
      break;
  }
}

struct OuterJoin {
  std::vector<ExprPtr> conditions;
  std::set<size_t> dependsOn;
};

}  // namespace

void RewriteOuterJoins(Statement& statement, std::string_view sql) {
  ForEachQuery(statement, [&](Query& query) {
    if (!query.select || !query.select->where) return;
    Select& s = *query.select;
    bool anyMark = false;
    ForEachExpr(*s.where, [&](Expr& e) { anyMark = anyMark || e.outerMark; });
    if (!anyMark) return;

    std::map<std::string, size_t> aliasIndex;
    for (size_t i = 0; i < s.from.size(); ++i) CollectAliases(*s.from[i], i, aliasIndex);
    auto index_of = [&](const Expr& column) -> size_t {
      if (column.names.size() < 2) {
        throw UnsupportedError("a (+) join column must be qualified by its table or alias", sql);
      }
      const auto it = aliasIndex.find(column.names[column.names.size() - 2].text);
      if (it == aliasIndex.end()) {
        throw UnsupportedError("(+) on column " + column.names.back().text + " of a table not in this FROM clause",
                               sql);
      }
      return it->second;
    };

    std::map<size_t, OuterJoin> joins;
    std::vector<ExprPtr> kept;
    for (ExprPtr& c : SplitConjuncts(std::move(s.where))) {
      std::set<size_t> optional;
      std::set<size_t> others;
      ForEachExpr(*c, [&](Expr& e) {
        if (e.kind != ExprKind::kColumn) return;
        if (e.outerMark) {
          optional.insert(index_of(e));
        } else if (e.names.size() >= 2 && aliasIndex.contains(e.names[e.names.size() - 2].text)) {
          others.insert(index_of(e));
        }
      });
      if (optional.empty()) {
        kept.push_back(std::move(c));
        continue;
      }
      if (optional.size() > 1) throw UnsupportedError("(+) on columns of two tables in one condition", sql);
      const size_t table = *optional.begin();
      if (s.from[table]->kind == FromKind::kJoin) {
        throw UnsupportedError("(+) on a table that is part of an ANSI join", sql);
      }
      others.erase(table);
      ForEachExpr(*c, [](Expr& e) { e.outerMark = false; });
      OuterJoin& join = joins[table];
      join.dependsOn.insert(others.begin(), others.end());
      join.conditions.push_back(std::move(c));
    }
    s.where = JoinConjuncts(std::move(kept));

    // Order the FROM items so that each optional table comes after the tables it depends on.
    std::vector<size_t> order;
    std::vector<bool> placed(s.from.size(), false);
    while (order.size() < s.from.size()) {
      bool progress = false;
      for (size_t i = 0; i < s.from.size(); ++i) {
        if (placed[i]) continue;
        const auto it = joins.find(i);
        bool ready = true;
        if (it != joins.end()) {
          for (size_t dep : it->second.dependsOn) ready = ready && placed[dep];
        }
        if (!ready) continue;
        placed[i] = true;
        order.push_back(i);
        progress = true;
      }
      if (!progress) throw UnsupportedError("circular (+) joins", sql);
    }

    FromPtr chain;
    for (size_t i : order) {
      if (!chain) {
        if (joins.contains(i)) {
          // An optional table with nothing before it keeps the rows Oracle keeps: all of them when
          // its condition holds, none otherwise; only a constant condition can get here.
          chain = std::move(s.from[i]);
          auto condition = JoinConjuncts(std::move(joins[i].conditions));
          kept.clear();
          if (s.where) kept.push_back(std::move(s.where));
          kept.push_back(std::move(condition));
          s.where = JoinConjuncts(std::move(kept));
        } else {
          chain = std::move(s.from[i]);
        }
        continue;
      }
      auto join = std::make_unique<FromItem>();
      join->kind = FromKind::kJoin;
      join->left = std::move(chain);
      join->right = std::move(s.from[i]);
      const auto it = joins.find(i);
      if (it != joins.end()) {
        join->joinType = "LEFT JOIN";
        join->on = JoinConjuncts(std::move(it->second.conditions));
      } else {
        join->joinType = "CROSS JOIN";
      }
      chain = std::move(join);
    }
    s.from.clear();
    s.from.push_back(std::move(chain));
  });
}

}  // namespace db::translator
