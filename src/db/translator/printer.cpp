/*
 * Turns a parsed statement tree into PostgreSQL text. Printer::Statement dispatches by statement
 * kind to Query, Select, From and Expr, and these call each other recursively down the tree. Expr
 * chooses parentheses by comparing operator levels through Operand and Precedence, and hands each
 * function call first to PrintOracleFunction. Two members are shared across calls: nextAlias_
 * counts the aliases generated for FROM subqueries, and sql_ supplies the text for the
 * UnsupportedError thrown on constructs that cannot be printed.
 */
#include "db/translator/printer.h"

#include <cctype>
#include <set>

#include "db/translator/errors.h"
#include "db/translator/functions.h"
#include "text/ascii.h"

namespace db::translator {
namespace {

// Words PostgreSQL reserves that Oracle lets a column or table be called: such names are quoted
// (in lower case, the way PostgreSQL stores an unquoted name).
bool IsPostgresOnlyReserved(std::string_view word) {
  // The transparent std::less<> lets contains() look up a string_view without building a
  // std::string. The match is exact, so only upper-case spellings are found.
  static const std::set<std::string, std::less<>> words = {
      "ANALYSE",      "ANALYZE",      "ARRAY",          "ASYMMETRIC", "BOTH",
      "CAST",         "COLLATE",      "COLUMN",         "CONSTRAINT", "CURRENT_CATALOG",
      "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_USER",   "DEFERRABLE", "DO",
      "FETCH",        "FOREIGN",      "INITIALLY",      "LATERAL",    "LEADING",
      "LIMIT",        "LOCALTIME",    "LOCALTIMESTAMP", "OFFSET",     "ONLY",
      "PLACING",      "PRIMARY",      "REFERENCES",     "RETURNING",  "SESSION_USER",
      "SYMMETRIC",    "TRAILING",     "VARIADIC",       "WINDOW",     "ASC",
      "DESC",         "ANY",          "SOME",           "USER",       "END",
      "CHECK",        "DEFAULT",      "GRANT",          "TABLE",      "TO",
      "UNIQUE",
  };
  return words.contains(word);
}

// True only when the text starts with an upper-case letter and every character is upper case, a
// digit, '_', '$' or '#'. For example "EMP_NO2" passes, while "Emp" and "2EMP" fail.
bool IsPlainUpperName(std::string_view text) {
  if (text.empty() || !std::isupper(static_cast<unsigned char>(text[0]))) return false;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isupper(u) || std::isdigit(u) || c == '_' || c == '$' || c == '#')) return false;
  }
  return true;
}

// Embedded double quotes are doubled, so a"b prints as "a""b".
std::string QuoteName(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Accepts optional leading spaces, an optional sign, digits with exactly one comma, and trailing
// spaces. For example " 3,5 " passes. "1,2,3" fails because the loop breaks at the second comma
// before reaching the end. "3," fails because its last character is the comma.
bool IsDecimalCommaNumber(std::string_view v) {
  size_t i = 0;
  while (i < v.size() && v[i] == ' ') ++i;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
  size_t digits = 0;
  bool comma = false;
  for (; i < v.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(v[i]))) {
      ++digits;
    } else if (v[i] == ',' && !comma) {
      comma = true;
    } else {
      break;
    }
  }
  while (i < v.size() && v[i] == ' ') ++i;
  return i == v.size() && comma && digits > 0 && v.back() != ',';
}

// Binding strength of an expression's top operator; both dialects order these levels alike (||
// prints as a function call).
int Precedence(const Expr& e) {
  // Levels from loosest to tightest: OR 1, AND 2, NOT 3, comparisons and predicates 4, + and - 5,
  // * and / 6, unary sign 7, and everything else 8. For example, in a + b * c the product (6)
  // binds tighter than the sum (5).
  switch (e.kind) {
    case ExprKind::kBinary:
      if (e.text == "OR") return 1;
      if (e.text == "AND") return 2;
      if (e.text == "+" || e.text == "-") return 5;
      if (e.text == "*" || e.text == "/") return 6;
      if (e.text == "||") return 8;
      return 4;  // comparisons
    case ExprKind::kUnary:
      return e.text == "NOT" ? 3 : 7;
    case ExprKind::kBetween:
    case ExprKind::kLike:
    case ExprKind::kIsNull:
    case ExprKind::kInList:
    case ExprKind::kInQuery:
      return 4;
    default:
      return 8;
  }
}

}  // namespace

// Embedded single quotes are doubled, so O'Brien becomes 'O''Brien'.
std::string Quote(std::string_view value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// An empty Oracle string literal is the null value, so it prints as NULL. A decimal-comma text
// such as '3,5' is printed with an explicit ::text type.
std::string StringLiteral(std::string_view value) {
  if (value.empty()) return "NULL";
  if (IsDecimalCommaNumber(value)) return Quote(value) + "::text";
  return Quote(value);
}

// A quoted name that fits the plain upper-case shape and is not reserved prints bare, so "EMP" and
// EMP give the same output. Any other quoted name keeps its exact spelling inside quotes. An
// unquoted reserved word such as COLUMN becomes "column".
std::string Printer::Name(const translator::Name& name) const {
  if (name.quoted) {
    if (IsPlainUpperName(name.text) && !IsPostgresOnlyReserved(name.text)) return name.text;
    return QuoteName(name.text);
  }
  if (IsPostgresOnlyReserved(name.text)) return QuoteName(text::ToLowerAscii(name.text));
  return name.text;
}

std::string Printer::Names(const std::vector<translator::Name>& names) const {
  std::string out;
  for (const auto& n : names) {
    if (!out.empty()) out += '.';
    out += Name(n);
  }
  return out;
}

// Aliases follow the same quoting rules as any other name.
std::string Printer::Alias(const std::string& alias, bool quoted) const { return Name({alias, quoted}); }

std::string Printer::Statement(const translator::Statement& s) {
  std::string out;
  switch (s.kind) {
    case StatementKind::kQuery:
      return Query(*s.query);
    case StatementKind::kInsert:
      out = "INSERT INTO " + Names(s.table);
      if (!s.alias.empty()) out += " AS " + Alias(s.alias, false);
      if (!s.columns.empty()) {
        out += " (";
        for (size_t i = 0; i < s.columns.size(); ++i) out += (i ? ", " : "") + Name(s.columns[i]);
        out += ")";
      }
      // When the insert has a source query, the VALUES rows are not printed.
      if (s.query) return out + " " + Query(*s.query);
      out += " VALUES ";
      for (size_t r = 0; r < s.values.size(); ++r) {
        out += r ? ", (" : "(";
        for (size_t i = 0; i < s.values[r].size(); ++i) out += (i ? ", " : "") + Expr(*s.values[r][i]);
        out += ")";
      }
      return out;
    case StatementKind::kUpdate:
      out = "UPDATE " + Names(s.table);
      if (!s.alias.empty()) out += " AS " + Alias(s.alias, false);
      out += " SET ";
      for (size_t i = 0; i < s.assignments.size(); ++i) {
        const Assignment& a = s.assignments[i];
        if (i) out += ", ";
        // PostgreSQL names the target column without the table alias Oracle allows.
        if (a.columns.size() == 1) {
          // Only the last part of a qualified target is kept, so e.SAL = ... prints as SAL = ....
          out += Name(a.columns[0].back());
        } else {
          out += "(";
          for (size_t c = 0; c < a.columns.size(); ++c) out += (c ? ", " : "") + Name(a.columns[c].back());
          out += ")";
        }
        out += " = " + Expr(*a.value);
      }
      if (s.where) out += " WHERE " + Expr(*s.where);
      return out;
    case StatementKind::kDelete:
      out = "DELETE FROM " + Names(s.table);
      if (!s.alias.empty()) out += " AS " + Alias(s.alias, false);
      if (s.where) out += " WHERE " + Expr(*s.where);
      return out;
    case StatementKind::kCall: {
      out = "CALL " + Names(s.call->names) + "(";
      for (size_t i = 0; i < s.call->args.size(); ++i) out += (i ? ", " : "") + Expr(*s.call->args[i]);
      return out + ")";
    }
  }
  return out;
}

// Example: Oracle's A UNION B INTERSECT C parses with A UNION B as the left node. That node is not
// a plain select, so it prints as (A UNION B) INTERSECT C. A plain select prints bare unless the
// source parenthesised it. The query's ORDER BY is appended after the whole set expression.
std::string Printer::Query(const translator::Query& q) {
  std::string out;
  if (q.select) {
    out = Select(*q.select);
  } else {
    // Oracle applies set operators left to right with equal precedence; PostgreSQL binds
    // INTERSECT tighter, so nested set operations are parenthesised.
    const std::string left = Query(*q.left);
    const std::string right = Query(*q.right);
    out = (q.left->select && !q.left->parenthesised ? left : "(" + left + ")") + " " +
          (q.setOp == "MINUS" ? std::string("EXCEPT") : q.setOp) + " " +
          (q.right->select && !q.right->parenthesised ? right : "(" + right + ")");
  }
  if (!q.orderBy.empty()) out += " ORDER BY " + OrderBy(q.orderBy);
  return out;
}

std::string Printer::Select(const translator::Select& s) {
  std::string out = s.distinct ? "SELECT DISTINCT " : "SELECT ";
  for (size_t i = 0; i < s.items.size(); ++i) {
    const SelectItem& item = s.items[i];
    if (i) out += ", ";
    out += Expr(*item.expr);
    if (!item.alias.empty()) out += " AS " + Alias(item.alias, item.aliasQuoted);
  }
  // Oracle's one-row table DUAL: a FROM clause of DUAL alone is simply left out.
  const bool onlyDual = s.from.size() == 1 && s.from[0]->kind == FromKind::kTable && s.from[0]->table.size() == 1 &&
                        s.from[0]->table[0].text == "DUAL" && !s.from[0]->table[0].quoted;
  if (!s.from.empty() && !onlyDual) {
    out += " FROM ";
    for (size_t i = 0; i < s.from.size(); ++i) out += (i ? ", " : "") + From(*s.from[i]);
  }
  if (s.where) out += " WHERE " + Expr(*s.where);
  if (!s.groupBy.empty()) {
    out += " GROUP BY ";
    for (size_t i = 0; i < s.groupBy.size(); ++i) out += (i ? ", " : "") + Expr(*s.groupBy[i]);
  }
  if (s.having) out += " HAVING " + Expr(*s.having);
  if (!s.orderBy.empty()) out += " ORDER BY " + OrderBy(s.orderBy);
  // A negative limit means the block has no row limit.
  if (s.limit >= 0) out += " LIMIT " + std::to_string(s.limit);
  if (s.forUpdate) out += " FOR UPDATE";
  return out;
}

std::string Printer::From(const FromItem& item) {
  switch (item.kind) {
    case FromKind::kTable: {
      std::string out;
      if (item.table.size() == 1 && !item.table[0].quoted && item.table[0].text == "DUAL") {
        // Any other DUAL becomes a one-row derived table with a DUMMY column holding 'X'. It takes
        // the name DUAL when it has no alias, so references such as DUAL.DUMMY still resolve.
        out = "(SELECT 'X'::varchar AS DUMMY)";
        return out + " AS " + (item.alias.empty() ? std::string("DUAL") : Alias(item.alias, item.aliasQuoted));
      }
      out = Names(item.table);
      if (!item.alias.empty()) out += " " + Alias(item.alias, item.aliasQuoted);
      return out;
    }
    case FromKind::kSubquery: {
      // PostgreSQL 15 wants an alias on every subquery in FROM.
      const std::string alias =
          item.alias.empty() ? "SUBQ_" + std::to_string(++nextAlias_) : Alias(item.alias, item.aliasQuoted);
      return "(" + Query(*item.query) + ") " + alias;
    }
    case FromKind::kJoin: {
      std::string right = From(*item.right);
      // Left-deep join chains print flat. A join nested on the right side is wrapped, so its own
      // ON clause stays attached to it, as in A JOIN (B JOIN C ON x) ON y.
      if (item.right->kind == FromKind::kJoin) right = "(" + right + ")";
      std::string out = From(*item.left) + " " + item.joinType + " " + right;
      if (item.on) out += " ON " + Expr(*item.on);
      if (!item.usingColumns.empty()) {
        out += " USING (";
        for (size_t i = 0; i < item.usingColumns.size(); ++i) out += (i ? ", " : "") + Name(item.usingColumns[i]);
        out += ")";
      }
      return out;
    }
  }
  return {};
}

std::string Printer::OrderBy(const std::vector<OrderItem>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += Expr(*items[i].expr);
    // The direction and NULLS texts are copied as the parser stored them.
    if (!items[i].direction.empty()) out += " " + items[i].direction;
    if (!items[i].nulls.empty()) out += " " + items[i].nulls;
  }
  return out;
}

std::string Printer::Window(const WindowSpec& w) {
  std::string out = "OVER (";
  if (!w.partitionBy.empty()) {
    out += "PARTITION BY ";
    for (size_t i = 0; i < w.partitionBy.size(); ++i) out += (i ? ", " : "") + Expr(*w.partitionBy[i]);
  }
  if (!w.orderBy.empty()) out += std::string(w.partitionBy.empty() ? "" : " ") + "ORDER BY " + OrderBy(w.orderBy);
  // The frame clause is copied verbatim.
  if (!w.frame.empty()) out += " " + w.frame;
  return out + ")";
}

// The child is wrapped when it binds more loosely than the caller requires. For example, with (a +
// b) * c the sum has level 5, below the minimum of 6, so its parentheses stay.
std::string Printer::Operand(const translator::Expr& e, int minPrecedence) {
  if (Precedence(e) >= minPrecedence) return Expr(e);
  return "(" + Expr(e) + ")";
}

std::string Printer::Column(const translator::Expr& e) {
  const std::string& last = e.names.back().text;
  // seq.NEXTVAL becomes nextval('seq'), and a schema-qualified sequence keeps its prefix inside
  // the string. A quoted NEXTVAL part is treated as an ordinary column.
  if (e.names.size() >= 2 && !e.names.back().quoted && (last == "NEXTVAL" || last == "CURRVAL")) {
    std::vector<translator::Name> sequence(e.names.begin(), e.names.end() - 1);
    return std::string(last == "NEXTVAL" ? "nextval(" : "currval(") + Quote(Names(sequence)) + ")";
  }
  // A (+) mark still present at this point was not consumed by the outer-join rewrite.
  if (e.outerMark) throw UnsupportedError("(+) outside a WHERE condition", sql_);
  return Names(e.names);
}

std::string Printer::Keyword(const translator::Expr& e) {
  // The mapped forms refer to the oracle.sysdate() function and the oracle.date type in the
  // output. Any keyword not listed here throws.
  if (e.text == "SYSDATE") return "oracle.sysdate()";
  if (e.text == "SYSTIMESTAMP") return "CURRENT_TIMESTAMP";
  if (e.text == "CURRENT_DATE") return "CAST(LOCALTIMESTAMP(0) AS oracle.date)";
  if (e.text == "CURRENT_TIMESTAMP") return "CURRENT_TIMESTAMP";
  if (e.text == "ROWNUM") return "row_number() OVER ()";
  if (e.text == "USER") return "upper(CURRENT_USER)";
  throw UnsupportedError(e.text + " is not supported", sql_);
}

std::string Printer::Concat(const translator::Expr& e) {
  // Oracle's || skips nulls and yields null only when every part is null (or empty).
  std::vector<const translator::Expr*> parts;
  // The loop flattens a || b || c into its operands with an explicit stack instead of recursion.
  // The right operand is pushed before the left, so parts keep their source order.
  std::vector<const translator::Expr*> stack{&e};
  while (!stack.empty()) {
    const translator::Expr* x = stack.back();
    stack.pop_back();
    if (x->kind == ExprKind::kBinary && x->text == "||") {
      stack.push_back(x->args[1].get());
      stack.push_back(x->args[0].get());
    } else {
      parts.push_back(x);
    }
  }
  std::string out = "NULLIF(CONCAT(";
  bool first = true;
  for (const translator::Expr* p : parts) {
    // Example: 'a' || NULL || x gives the parts 'a', NULL and x. The NULL is skipped, and the
    // result is NULLIF(CONCAT('a', ora_text(x)), ''). An empty result therefore becomes NULL, and
    // a chain made only of skipped parts prints as NULL.
    if (p->kind == ExprKind::kNull || (p->kind == ExprKind::kString && p->text.empty())) continue;
    if (!first) out += ", ";
    first = false;
    out += p->kind == ExprKind::kString ? Quote(p->text) : "ora_text(" + Expr(*p) + ")";
  }
  if (first) return "NULL";
  return out + "), '')";
}

std::string Printer::Expr(const translator::Expr& e) {
  switch (e.kind) {
    case ExprKind::kNumber:
      return e.text;
    case ExprKind::kString:
      return StringLiteral(e.text);
    case ExprKind::kNull:
      return "NULL";
    case ExprKind::kColumn:
      return Column(e);
    case ExprKind::kStar:
      return e.names.empty() ? "*" : Names(e.names) + ".*";
    case ExprKind::kBind:
      return e.text;
    case ExprKind::kKeyword:
      return Keyword(e);
    case ExprKind::kUnary:
      // NOT requires level 3, so NOT (a AND b) keeps its parentheses.
      if (e.text == "NOT") return "NOT " + Operand(*e.args[0], 3);
      // A sign requires level 7, so -(a + b) keeps its parentheses.
      return e.text + Operand(*e.args[0], 7);
    case ExprKind::kBinary: {
      if (e.text == "||") return Concat(e);
      const int precedence = Precedence(e);
      // Left-associative: the right operand of an operator of the same level keeps its parentheses.
      std::string left = Operand(*e.args[0], precedence == 4 ? 5 : precedence);
      const std::string right = Operand(*e.args[1], precedence == 4 ? 5 : precedence + 1);
      // Oracle divides exactly; a whole-number literal or count on the left would make
      // PostgreSQL divide integers.
      if (e.text == "/" && (e.args[0]->kind == ExprKind::kNumber ||
                            (e.args[0]->kind == ExprKind::kFunction && e.args[0]->names.size() == 1 &&
                             e.args[0]->names[0].text == "COUNT"))) {
        left = "CAST(" + left + " AS NUMERIC)";
      }
      return left + " " + e.text + " " + right;
    }
    case ExprKind::kFunction:
      return Function(e);
    case ExprKind::kCase: {
      // args hold the optional CASE operand, then WHEN/THEN pairs, then the optional ELSE. For
      // args [x, 1, 'a', 'b'] with both flags set, end is 3 and the loop prints one pair, giving
      // CASE x WHEN 1 THEN 'a' ELSE 'b' END.
      std::string out = "CASE";
      size_t i = 0;
      if (e.hasOperand) out += " " + Expr(*e.args[i++]);
      const size_t end = e.args.size() - (e.hasElse ? 1 : 0);
      for (; i + 1 < end; i += 2) {
        out += " WHEN " + Expr(*e.args[i]) + " THEN " + Expr(*e.args[i + 1]);
      }
      if (e.hasElse) out += " ELSE " + Expr(*e.args.back());
      return out + " END";
    }
    case ExprKind::kSubquery:
      return "(" + Query(*e.query) + ")";
    case ExprKind::kExists:
      return "EXISTS (" + Query(*e.query) + ")";
    case ExprKind::kInList: {
      // args[0] is the tested value, and every later argument is a list member.
      std::string out = Operand(*e.args[0], 5) + (e.negated ? " NOT IN (" : " IN (");
      for (size_t i = 1; i < e.args.size(); ++i) out += (i > 1 ? ", " : "") + Expr(*e.args[i]);
      return out + ")";
    }
    case ExprKind::kInQuery:
      return Operand(*e.args[0], 5) + (e.negated ? " NOT IN (" : " IN (") + Query(*e.query) + ")";
    case ExprKind::kBetween:
      return Operand(*e.args[0], 5) + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + Operand(*e.args[1], 5) + " AND " +
             Operand(*e.args[2], 5);
    case ExprKind::kLike: {
      std::string out = Operand(*e.args[0], 5) + (e.negated ? " NOT LIKE " : " LIKE ") + Operand(*e.args[1], 5);
      // A third argument, when present, is the ESCAPE character.
      if (e.args.size() > 2) out += " ESCAPE " + Operand(*e.args[2], 5);
      return out;
    }
    case ExprKind::kIsNull:
      return Operand(*e.args[0], 5) + (e.negated ? " IS NOT NULL" : " IS NULL");
    case ExprKind::kRow:
    case ExprKind::kParen: {
      std::string out = "(";
      for (size_t i = 0; i < e.args.size(); ++i) out += (i ? ", " : "") + Expr(*e.args[i]);
      return out + ")";
    }
    case ExprKind::kCast:
      // The Oracle type name is translated by PostgresType.
      return "CAST(" + Expr(*e.args[0]) + " AS " + PostgresType(e.text) + ")";
    case ExprKind::kExtract:
      return "EXTRACT(" + e.text + " FROM " + Expr(*e.args[0]) + ")";
    case ExprKind::kDateLiteral:
      // A DATE literal is cast to TIMESTAMP(0), which drops fractional seconds. A TIMESTAMP
      // literal keeps full precision. args[0] holds the literal's string.
      return "CAST(" + Quote(e.args[0]->text) + (e.text == "DATE" ? " AS TIMESTAMP(0))" : " AS TIMESTAMP)");
  }
  return {};
}

std::string Printer::Function(const translator::Expr& call) {
  std::string out;
  // PrintOracleFunction gets the first chance and returns true when it has written the whole call
  // into out. Otherwise the call is printed as written.
  if (PrintOracleFunction(*this, call, out)) return out;
  out = Names(call.names) + "(";
  if (call.distinct) out += "DISTINCT ";
  if (call.starArg) out += "*";
  for (size_t i = 0; i < call.args.size(); ++i) {
    if (i) out += ", ";
    // argNames may be shorter than args. Only positions with a non-empty name print as name =>
    // value.
    if (i < call.argNames.size() && !call.argNames[i].empty()) out += call.argNames[i] + " => ";
    out += Expr(*call.args[i]);
  }
  out += ")";
  if (call.over) out += " " + Window(*call.over);
  return out;
}

}  // namespace db::translator
