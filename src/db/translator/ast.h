#pragma once
// Syntax tree of the Oracle statement subset the translator understands.
#include <memory>
#include <string>
#include <vector>

namespace db::translator {

struct Query;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::unique_ptr<Query>;

// One name as written: `quoted` keeps the double quotes' meaning (case-sensitive).
struct Name {
  std::string text;
  bool quoted = false;
};

struct OrderItem {
  ExprPtr expr;
  std::string direction;  // "", "ASC" or "DESC"
  std::string nulls;      // "", "NULLS FIRST" or "NULLS LAST"
};

struct WindowSpec {
  std::vector<ExprPtr> partitionBy;
  std::vector<OrderItem> orderBy;
  std::string frame;  // ROWS/RANGE clause copied as tokens, empty when absent
};

enum class ExprKind {
  kNumber,  // text: the literal as written
  kString,  // text: the literal's value (quotes removed, '' undoubled)
  kNull,
  kColumn,       // names: a.b.c; outerMark when followed by (+)
  kStar,         // names: the qualifier (empty for a bare *)
  kBind,         // text: "?" or ":NAME"
  kKeyword,      // text: SYSDATE, ROWNUM, CURRENT_DATE, ... (bare pseudo-columns)
  kUnary,        // text: "-", "+", "NOT", "PRIOR"; args[0]
  kBinary,       // text: operator ("AND", "OR", "=", "||", "+", ...); args[0], args[1]
  kFunction,     // names: function path; args; distinct; starArg (COUNT(*)); over
  kCase,         // args: [operand?] when/then pairs, [else]; hasOperand, hasElse
  kSubquery,     // query
  kExists,       // query; negated
  kInList,       // args[0] IN (args[1..]); negated
  kInQuery,      // args[0] IN (query); negated
  kBetween,      // args[0] BETWEEN args[1] AND args[2]; negated
  kLike,         // args[0] LIKE args[1] [ESCAPE args[2]]; negated
  kIsNull,       // args[0] IS [NOT] NULL; negated
  kRow,          // (args...) row value / parenthesised list
  kParen,        // (args[0])
  kCast,         // CAST(args[0] AS text)
  kExtract,      // EXTRACT(text FROM args[0])
  kDateLiteral,  // DATE 'yyyy-mm-dd' / TIMESTAMP '...': text = keyword, args[0] = string
};

struct Expr {
  ExprKind kind;
  std::string text;
  std::vector<Name> names;
  std::vector<ExprPtr> args;
  std::vector<std::string> argNames;  // kFunction: "NAME" for a NAME => value argument, else empty
  QueryPtr query;
  bool negated = false;
  bool outerMark = false;
  bool distinct = false;
  bool starArg = false;
  bool hasOperand = false;
  bool hasElse = false;
  std::unique_ptr<WindowSpec> over;
  std::vector<OrderItem> withinGroup;  // LISTAGG ... WITHIN GROUP (ORDER BY ...)

  explicit Expr(ExprKind k) : kind(k) {}
};

struct SelectItem {
  ExprPtr expr;
  std::string alias;  // empty when none
  bool aliasQuoted = false;
};

enum class FromKind { kTable, kSubquery, kJoin };

struct FromItem {
  FromKind kind = FromKind::kTable;
  std::vector<Name> table;  // kTable: schema.table
  QueryPtr query;           // kSubquery
  std::string alias;        // empty when none
  bool aliasQuoted = false;
  // kJoin: left JOIN right ON condition / USING (columns)
  std::unique_ptr<FromItem> left;
  std::unique_ptr<FromItem> right;
  std::string joinType;  // "JOIN", "LEFT JOIN", "RIGHT JOIN", "FULL JOIN", "CROSS JOIN"
  ExprPtr on;
  std::vector<Name> usingColumns;
};
using FromPtr = std::unique_ptr<FromItem>;

// One SELECT block.
struct Select {
  bool distinct = false;
  std::vector<SelectItem> items;
  std::vector<FromPtr> from;  // comma-separated list
  ExprPtr where;
  std::vector<ExprPtr> groupBy;
  ExprPtr having;
  std::vector<OrderItem> orderBy;  // the block's own ORDER BY (only on a leaf query)
  long long limit = -1;            // filled by the ROWNUM pass
  bool forUpdate = false;
};

// A query: one block, or a set operation of two queries; ORDER BY of a set operation sits on
// the set-operation node.
struct Query {
  std::unique_ptr<Select> select;  // leaf
  std::string setOp;               // "UNION", "UNION ALL", "INTERSECT", "MINUS"
  QueryPtr left, right;
  std::vector<OrderItem> orderBy;  // ORDER BY after a set operation
  bool parenthesised = false;
};

struct Assignment {
  std::vector<std::vector<Name>> columns;  // one column, or (a, b) = (subquery)
  ExprPtr value;
};

enum class StatementKind { kQuery, kInsert, kUpdate, kDelete, kCall };

struct Statement {
  StatementKind kind = StatementKind::kQuery;
  QueryPtr query;  // kQuery, and INSERT ... SELECT
  std::vector<Name> table;
  std::string alias;
  std::vector<Name> columns;                 // INSERT column list
  std::vector<std::vector<ExprPtr>> values;  // INSERT VALUES rows
  std::vector<Assignment> assignments;       // UPDATE SET
  ExprPtr where;
  ExprPtr call;  // kCall: the procedure call as a function expression
};

}  // namespace db::translator
