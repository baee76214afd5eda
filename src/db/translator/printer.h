#pragma once
// Prints a (rewritten) statement as PostgreSQL text for the stand-in ERP.
#include <string>
#include <string_view>

#include "db/translator/ast.h"

namespace db::translator {

class Printer {
 public:
  explicit Printer(std::string_view sql) : sql_(sql) {}

  std::string Statement(const translator::Statement& statement);
  std::string Query(const translator::Query& query);
  std::string Expr(const translator::Expr& expr);
  // An operand: parenthesised when its operator binds less strongly than `minPrecedence`
  // (the default asks for a single term).
  std::string Operand(const translator::Expr& expr, int minPrecedence = 8);
  std::string Name(const translator::Name& name) const;
  std::string Names(const std::vector<translator::Name>& names) const;
  std::string_view sql() const { return sql_; }

 private:
  std::string Select(const translator::Select& select);
  std::string From(const FromItem& item);
  std::string OrderBy(const std::vector<OrderItem>& items);
  std::string Window(const WindowSpec& window);
  std::string Function(const translator::Expr& call);
  std::string Concat(const translator::Expr& expr);
  std::string Keyword(const translator::Expr& expr);
  std::string Column(const translator::Expr& expr);
  std::string Alias(const std::string& alias, bool quoted) const;

  std::string_view sql_;
  int nextAlias_ = 0;
};

// The PostgreSQL text of an Oracle text literal: '' (Oracle's null) becomes NULL, and a
// decimal-comma number such as '3,5' is typed as text so the stand-in's text-to-number rules apply.
std::string StringLiteral(std::string_view value);
// Quotes a text value as a PostgreSQL literal.
std::string Quote(std::string_view value);

}  // namespace db::translator
