/*
 * Turns one Oracle statement into the Statement tree by recursive descent over the tokens of
 * Tokenize. The whole text is tokenized up front and walked with a cursor; statement rules call
 * query rules, which call FROM and expression rules, all recursing through ParseQuery and
 * ParseExpr. Expression precedence runs, loosest first, OR, AND, NOT, predicates (one comparison,
 * IS NULL, IN, BETWEEN, LIKE), + - ||, * /, unary sign, primaries. Every failure throws through
 * Fail with the offset of the token about to be read, and constructs left out, such as WITH,
 * CONNECT BY or NATURAL joins, fail the same way.
 */
#include "db/translator/parser.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/translator/errors.h"
#include "db/translator/lexer.h"

namespace db::translator {
namespace {

// Words that end an expression or a clause and therefore never serve as an alias.
const std::set<std::string, std::less<>>& ReservedWords() {
  // ParseName and ParseAlias refuse an unquoted word from this set, and ParseWordPrimary rejects
  // it unless it handles that word first, so adding a word here stops it working as an unquoted
  // table, column or alias name.
  static const std::set<std::string, std::less<>> words = {
      "ALL",    "AND",      "AS",        "ASC",     "BETWEEN", "BY",     "CASE",      "CONNECT", "CROSS", "DELETE",
      "DESC",   "DISTINCT", "ELSE",      "END",     "ESCAPE",  "EXCEPT", "EXISTS",    "FETCH",   "FOR",   "FROM",
      "FULL",   "GROUP",    "HAVING",    "IN",      "INNER",   "INSERT", "INTERSECT", "INTO",    "IS",    "JOIN",
      "LEFT",   "LIKE",     "MINUS",     "NATURAL", "NOT",     "NULL",   "NULLS",     "ON",      "OR",    "ORDER",
      "OUTER",  "OVER",     "PARTITION", "PRIOR",   "RIGHT",   "SELECT", "SET",       "START",   "THEN",  "UNION",
      "UPDATE", "USING",    "VALUES",    "WHEN",    "WHERE",   "WITH",   "WITHIN",
  };
  return words;
}

// Bare words that are Oracle pseudo-columns or niladic functions rather than column names.
bool IsPseudoColumn(std::string_view word) {
  // These become kKeyword only when bare; ParseWordPrimary reads them as names when "(" or "."
  // follows.
  return word == "SYSDATE" || word == "SYSTIMESTAMP" || word == "ROWNUM" || word == "CURRENT_DATE" ||
         word == "CURRENT_TIMESTAMP" || word == "USER" || word == "LEVEL" || word == "ROWID";
}

class Parser {
 public:
  // tokens_ always ends with a kEnd token, which Peek and Next rely on.
  explicit Parser(std::string_view sql) : sql_(sql), tokens_(Tokenize(sql)) {}

  Statement Parse() {
    Statement statement = ParseOneStatement();
    // One trailing semicolon is allowed; any token after it fails.
    AcceptSymbol(";");
    if (Peek().kind != TokenKind::kEnd) Fail("unexpected text after the end of the statement");
    return statement;
  }

 private:
  // ---- token helpers ----
  const Token& Peek(size_t ahead = 0) const {
    const size_t k = pos_ + ahead;
    // A position past the list reads as the final kEnd token, so lookahead of any distance stays
    // in range.
    return k < tokens_.size() ? tokens_[k] : tokens_.back();
  }
  const Token& Next() {
    const Token& t = Peek();
    // The cursor never moves past kEnd, so a rule that keeps reading at the end sees kEnd again
    // and fails on its own check.
    if (t.kind != TokenKind::kEnd) ++pos_;
    return t;
  }
  bool IsWord(std::string_view word, size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.kind == TokenKind::kWord && t.text == word;
  }
  bool IsSymbol(std::string_view symbol, size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.kind == TokenKind::kSymbol && t.text == symbol;
  }
  bool AcceptWord(std::string_view word) {
    if (!IsWord(word)) return false;
    Next();
    return true;
  }
  bool AcceptSymbol(std::string_view symbol) {
    if (!IsSymbol(symbol)) return false;
    Next();
    return true;
  }
  void ExpectWord(std::string_view word) {
    if (!AcceptWord(word)) Fail("expected " + std::string(word));
  }
  void ExpectSymbol(std::string_view symbol) {
    if (!AcceptSymbol(symbol)) Fail("expected '" + std::string(symbol) + "'");
  }
  // At kEnd the offset equals the statement length, which SyntaxError reports as "at the end".
  [[noreturn]] void Fail(const std::string& what) const { throw SyntaxError(what, sql_, Peek().offset); }

  // Counts nesting while a recursive rule is active.
  class DepthGuard {
   public:
    explicit DepthGuard(Parser& parser) : parser_(parser) {
      // Each guard adds one and its destructor removes it, so nesting of queries, FROM items and
      // expressions beyond kMaxNestingDepth fails with a syntax error.
      if (++parser_.depth_ > kMaxNestingDepth) parser_.Fail("statement nested too deeply");
    }
    ~DepthGuard() { --parser_.depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    Parser& parser_;
  };

  bool IsNameToken(size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.kind == TokenKind::kQuotedName || t.kind == TokenKind::kWord;
  }
  Name ParseName() {
    const Token& t = Peek();
    if (t.kind == TokenKind::kQuotedName) {
      Next();
      return {t.text, true};
    }
    // An unquoted reserved word is never a name here; a quoted one always is, e.g. "ORDER".
    if (t.kind == TokenKind::kWord && !ReservedWords().contains(t.text)) {
      Next();
      return {t.text, false};
    }
    Fail("expected a name");
  }
  std::vector<Name> ParseDottedName() {
    std::vector<Name> names{ParseName()};
    // Parts after a dot are taken only when a name token follows, so "t.*" stops after t; later
    // parts may be reserved words, unlike the first.
    while (IsSymbol(".") && IsNameToken(1)) {
      Next();
      const Token& t = Next();
      names.push_back({t.text, t.kind == TokenKind::kQuotedName});
    }
    return names;
  }
  // An optional alias: [AS] name, where a bare word must not be a clause keyword.
  bool ParseAlias(std::string& alias, bool& quoted) {
    const bool hadAs = AcceptWord("AS");
    const Token& t = Peek();
    if (t.kind == TokenKind::kQuotedName || (t.kind == TokenKind::kWord && !ReservedWords().contains(t.text))) {
      Next();
      alias = t.text;
      quoted = t.kind == TokenKind::kQuotedName;
      return true;
    }
    // Without AS, a reserved word or non-name token just means no alias; with AS an alias is
    // required.
    if (hadAs) Fail("expected an alias after AS");
    return false;
  }

  // ---- statements ----
  Statement ParseOneStatement() {
    Statement s;
    // A leading "(" starts a parenthesised query.
    if (IsWord("SELECT") || IsWord("WITH") || IsSymbol("(")) {
      s.kind = StatementKind::kQuery;
      s.query = ParseQuery();
    } else if (AcceptWord("INSERT")) {
      ParseInsert(s);
    } else if (AcceptWord("UPDATE")) {
      ParseUpdate(s);
    } else if (AcceptWord("DELETE")) {
      s.kind = StatementKind::kDelete;
      // FROM is optional, as in "DELETE t WHERE ...".
      AcceptWord("FROM");
      s.table = ParseDottedName();
      bool quoted = false;
      ParseAlias(s.alias, quoted);
      if (AcceptWord("WHERE")) s.where = ParseExpr();
    } else if (IsWord("CALL") || IsWord("EXEC") || IsWord("EXECUTE")) {
      Next();
      ParseCall(s);
    } else if (AcceptWord("BEGIN")) {
      ParseCall(s);
      // The semicolon inside the block is optional; one after END is taken by Parse.
      AcceptSymbol(";");
      ExpectWord("END");
    } else if (AcceptSymbol("{")) {
      ExpectWord("CALL");
      ParseCall(s);
      ExpectSymbol("}");
    } else {
      Fail("expected SELECT, INSERT, UPDATE, DELETE or a procedure call");
    }
    return s;
  }

  void ParseCall(Statement& s) {
    s.kind = StatementKind::kCall;
    auto call = std::make_unique<Expr>(ExprKind::kFunction);
    call->names = ParseDottedName();
    // The argument list may be omitted or empty; either way args stays empty.
    if (AcceptSymbol("(")) {
      if (!AcceptSymbol(")")) {
        do call->args.push_back(ParseExpr());
        while (AcceptSymbol(","));
        ExpectSymbol(")");
      }
    }
    s.call = std::move(call);
  }

  void ParseInsert(Statement& s) {
    s.kind = StatementKind::kInsert;
    ExpectWord("INTO");
    s.table = ParseDottedName();
    // An alias is tried only before a name token that does not start the source, so "INSERT INTO t
    // VALUES" and "INSERT INTO t SELECT" get none.
    if (IsNameToken() && !IsWord("VALUES") && !IsWord("SELECT") && !IsWord("WITH")) {
      bool quoted = false;
      ParseAlias(s.alias, quoted);
    }
    // "(" followed by SELECT or WITH is a parenthesised source query, not a column list.
    if (IsSymbol("(") && !IsWord("SELECT", 1) && !IsWord("WITH", 1)) {
      Next();
      // Only the last part of a qualified column is kept: t.a becomes a.
      do s.columns.push_back(ParseDottedName().back());
      while (AcceptSymbol(","));
      ExpectSymbol(")");
    }
    // Several rows may follow VALUES, each in its own parentheses: VALUES (1, 2), (3, 4) gives two
    // rows of two.
    if (AcceptWord("VALUES")) {
      do {
        ExpectSymbol("(");
        std::vector<ExprPtr> row;
        do row.push_back(ParseExpr());
        while (AcceptSymbol(","));
        ExpectSymbol(")");
        s.values.push_back(std::move(row));
      } while (AcceptSymbol(","));
    } else {
      s.query = ParseQuery();
    }
  }

  void ParseUpdate(Statement& s) {
    s.kind = StatementKind::kUpdate;
    s.table = ParseDottedName();
    if (!IsWord("SET")) {
      bool quoted = false;
      ParseAlias(s.alias, quoted);
    }
    ExpectWord("SET");
    do {
      Assignment a;
      // "(a, b) = (SELECT ...)" fills several columns in one assignment; the value is parsed like
      // any expression.
      if (AcceptSymbol("(")) {
        do a.columns.push_back(ParseDottedName());
        while (AcceptSymbol(","));
        ExpectSymbol(")");
      } else {
        a.columns.push_back(ParseDottedName());
      }
      ExpectSymbol("=");
      a.value = ParseExpr();
      s.assignments.push_back(std::move(a));
    } while (AcceptSymbol(","));
    if (AcceptWord("WHERE")) s.where = ParseExpr();
  }

  // ---- queries ----
  QueryPtr ParseQuery() {
    DepthGuard guard(*this);
    // Each lookahead for WITH elsewhere leads into this rule, so a WITH clause anywhere fails with
    // this message.
    if (IsWord("WITH")) Fail("WITH clauses are not supported");
    QueryPtr left = ParseQueryTerm();
    for (;;) {
      std::string op;
      if (AcceptWord("UNION")) {
        // EXCEPT is stored as "MINUS", so later passes see one spelling.
        op = AcceptWord("ALL") ? "UNION ALL" : "UNION";
      } else if (AcceptWord("MINUS") || AcceptWord("EXCEPT")) {
        op = "MINUS";
      } else if (AcceptWord("INTERSECT")) {
        op = "INTERSECT";
      } else {
        break;
      }
      // Set operations share one precedence and group from the left: A UNION B INTERSECT C becomes
      // (A UNION B) INTERSECT C.
      auto node = std::make_unique<Query>();
      node->setOp = op;
      node->left = std::move(left);
      node->right = ParseQueryTerm();
      left = std::move(node);
    }
    if (IsWord("ORDER")) {
      std::vector<OrderItem> order = ParseOrderBy();
      // ORDER BY after a plain single block belongs to that Select; after a set operation or a
      // parenthesised query, such as "(SELECT ...) ORDER BY 1", it goes on the Query node.
      if (left->select && !left->parenthesised) {
        left->select->orderBy = std::move(order);
      } else {
        left->orderBy = std::move(order);
      }
    }
    if (IsWord("FOR") && IsWord("UPDATE", 1)) {
      Next();
      Next();
      if (AcceptWord("OF")) {
        // The OF column list and NOWAIT are read and dropped; only the forUpdate flag is kept.
        do ParseDottedName();
        while (AcceptSymbol(","));
      }
      AcceptWord("NOWAIT");
      if (!left->select) Fail("FOR UPDATE on a set operation");
      left->select->forUpdate = true;
    }
    return left;
  }

  QueryPtr ParseQueryTerm() {
    if (AcceptSymbol("(")) {
      QueryPtr inner = ParseQuery();
      ExpectSymbol(")");
      // Set after the inner parse, so an ORDER BY that follows this term in the enclosing
      // ParseQuery lands in Query.orderBy.
      inner->parenthesised = true;
      return inner;
    }
    auto q = std::make_unique<Query>();
    q->select = ParseSelect();
    return q;
  }

  std::unique_ptr<Select> ParseSelect() {
    ExpectWord("SELECT");
    auto s = std::make_unique<Select>();
    // UNIQUE means the same as DISTINCT; a leading ALL is accepted and ignored.
    if (AcceptWord("DISTINCT") || AcceptWord("UNIQUE")) {
      s->distinct = true;
    } else {
      AcceptWord("ALL");
    }
    do s->items.push_back(ParseSelectItem());
    while (AcceptSymbol(","));
    if (AcceptWord("INTO")) Fail("SELECT INTO is not supported");
    // FROM is optional, so "SELECT 1" parses with an empty from list.
    if (AcceptWord("FROM")) {
      do s->from.push_back(ParseFromItem());
      while (AcceptSymbol(","));
    }
    if (AcceptWord("WHERE")) s->where = ParseExpr();
    // Hierarchical clauses are detected only at this position, after WHERE.
    if (IsWord("CONNECT") || IsWord("START")) Fail("hierarchical queries are not supported");
    if (IsWord("GROUP")) {
      Next();
      ExpectWord("BY");
      do s->groupBy.push_back(ParseExpr());
      while (AcceptSymbol(","));
    }
    if (AcceptWord("HAVING")) s->having = ParseExpr();
    return s;
  }

  SelectItem ParseSelectItem() {
    SelectItem item;
    // A bare "*" is read here; a qualified "t.*" comes back from ParseExpr as kStar, and neither
    // kind takes an alias.
    if (AcceptSymbol("*")) {
      item.expr = std::make_unique<Expr>(ExprKind::kStar);
      return item;
    }
    item.expr = ParseExpr();
    if (item.expr->kind != ExprKind::kStar) ParseAlias(item.alias, item.aliasQuoted);
    return item;
  }

  std::vector<OrderItem> ParseOrderBy() {
    ExpectWord("ORDER");
    // ORDER SIBLINGS BY is read as a plain ORDER BY.
    AcceptWord("SIBLINGS");
    ExpectWord("BY");
    std::vector<OrderItem> items;
    do {
      OrderItem item;
      item.expr = ParseExpr();
      if (AcceptWord("ASC")) {
        item.direction = "ASC";
      } else if (AcceptWord("DESC")) {
        item.direction = "DESC";
      }
      if (AcceptWord("NULLS")) {
        if (AcceptWord("FIRST")) {
          item.nulls = "NULLS FIRST";
        } else {
          ExpectWord("LAST");
          item.nulls = "NULLS LAST";
        }
      }
      items.push_back(std::move(item));
    } while (AcceptSymbol(","));
    return items;
  }

  FromPtr ParseFromItem() {
    DepthGuard guard(*this);
    FromPtr left = ParseFromPrimary();
    for (;;) {
      std::string type;
      // JOIN and INNER JOIN are both stored as "JOIN".
      if (IsWord("JOIN") || (IsWord("INNER") && IsWord("JOIN", 1))) {
        AcceptWord("INNER");
        type = "JOIN";
      } else if (IsWord("LEFT") || IsWord("RIGHT") || IsWord("FULL")) {
        // LEFT, RIGHT or FULL gives e.g. "LEFT JOIN"; OUTER is optional, and the JOIN word itself
        // is demanded below for every kind.
        type = Next().text + " JOIN";
        AcceptWord("OUTER");
      } else if (IsWord("CROSS")) {
        Next();
        type = "CROSS JOIN";
      } else if (IsWord("NATURAL")) {
        Fail("NATURAL joins are not supported");
      } else {
        break;
      }
      ExpectWord("JOIN");
      auto join = std::make_unique<FromItem>();
      join->kind = FromKind::kJoin;
      join->joinType = type;
      join->left = std::move(left);
      join->right = ParseFromPrimary();
      // CROSS JOIN takes no condition; every other join needs ON or USING. Joins chain from the
      // left: a JOIN b ON x JOIN c ON y gives (a JOIN b) JOIN c.
      if (type != "CROSS JOIN") {
        if (AcceptWord("ON")) {
          join->on = ParseExpr();
        } else if (AcceptWord("USING")) {
          ExpectSymbol("(");
          do join->usingColumns.push_back(ParseName());
          while (AcceptSymbol(","));
          ExpectSymbol(")");
        } else {
          Fail("expected ON or USING");
        }
      }
      left = std::move(join);
    }
    return left;
  }

  FromPtr ParseFromPrimary() {
    auto item = std::make_unique<FromItem>();
    if (IsSymbol("(")) {
      // After "(", SELECT or WITH means a subquery, another "(" needs a closer look, and anything
      // else is a parenthesised join such as "(a JOIN b ON ...)".
      if (IsWord("SELECT", 1) || IsWord("WITH", 1) || IsSymbol("(", 1)) {
        // A parenthesised query (possibly itself starting with parentheses).
        Next();
        // "((a JOIN b ...) ...)" has no SELECT after its run of parentheses, so it is read as a
        // nested FROM item; "((SELECT ...))" continues as a subquery.
        if (IsSymbol("(") && !LooksLikeQueryAhead()) {
          FromPtr inner = ParseFromItem();
          ExpectSymbol(")");
          // A parenthesised join returns here without an alias.
          return inner;
        }
        item->kind = FromKind::kSubquery;
        item->query = ParseQuery();
        ExpectSymbol(")");
      } else {
        Next();
        FromPtr inner = ParseFromItem();
        ExpectSymbol(")");
        return inner;
      }
    } else {
      item->kind = FromKind::kTable;
      item->table = ParseDottedName();
    }
    ParseAlias(item->alias, item->aliasQuoted);
    return item;
  }

  // After '(' and another '(': true when the nested parentheses open a query.
  bool LooksLikeQueryAhead() const {
    // Counting starts at the current token, so the run of "(" includes it; true when SELECT or
    // WITH follows the run.
    size_t k = 0;
    while (IsSymbol("(", k)) ++k;
    return IsWord("SELECT", k) || IsWord("WITH", k);
  }

  // ---- expressions ----
  ExprPtr ParseExpr() {
    DepthGuard guard(*this);
    // Every nested expression passes through this guard, so depth grows with each level of
    // parentheses, argument list or subquery.
    return ParseOr();
  }

  static ExprPtr MakeBinary(std::string op, ExprPtr left, ExprPtr right) {
    auto e = std::make_unique<Expr>(ExprKind::kBinary);
    e->text = std::move(op);
    e->args.push_back(std::move(left));
    e->args.push_back(std::move(right));
    return e;
  }

  ExprPtr ParseOr() {
    // AND and OR both group from the left: a OR b OR c becomes (a OR b) OR c.
    ExprPtr left = ParseAnd();
    while (AcceptWord("OR")) left = MakeBinary("OR", std::move(left), ParseAnd());
    return left;
  }

  ExprPtr ParseAnd() {
    ExprPtr left = ParseNot();
    while (AcceptWord("AND")) left = MakeBinary("AND", std::move(left), ParseNot());
    return left;
  }

  ExprPtr ParseNot() {
    // NOT binds looser than predicates, so NOT a = b is NOT (a = b); the guard counts each NOT
    // because this recursion bypasses ParseExpr.
    if (AcceptWord("NOT")) {
      DepthGuard guard(*this);
      auto e = std::make_unique<Expr>(ExprKind::kUnary);
      e->text = "NOT";
      e->args.push_back(ParseNot());
      return e;
    }
    return ParsePredicate();
  }

  ExprPtr ParsePredicate() {
    ExprPtr left = ParseAdditive();
    static constexpr std::string_view kComparisons[] = {"=", "<>", "<", ">", "<=", ">="};
    for (std::string_view op : kComparisons) {
      if (IsSymbol(op)) {
        Next();
        // ANY, ALL and SOME after a comparison are refused outright.
        if (IsWord("ANY") || IsWord("ALL") || IsWord("SOME")) Fail("ANY/ALL comparisons are not supported");
        // The right side is additive, so comparisons do not chain: in "a = b = c" the second "="
        // is left unread for the caller.
        return MakeBinary(std::string(op), std::move(left), ParseAdditive());
      }
    }
    if (AcceptWord("IS")) {
      auto e = std::make_unique<Expr>(ExprKind::kIsNull);
      // Only IS NULL and IS NOT NULL are read; any other word after IS fails at the NULL check.
      e->negated = AcceptWord("NOT");
      ExpectWord("NULL");
      e->args.push_back(std::move(left));
      return e;
    }
    // NOT is taken here only when IN, BETWEEN or LIKE follows it, so "a NOT IN (...)" sets negated
    // on the predicate node itself.
    const bool negated = IsWord("NOT") && (IsWord("IN", 1) || IsWord("BETWEEN", 1) || IsWord("LIKE", 1));
    if (negated) Next();
    if (AcceptWord("IN")) {
      ExpectSymbol("(");
      // IN (SELECT ...) and IN ((SELECT ...) ...) become kInQuery; any other list becomes kInList
      // with the left operand at args[0] and the values after it.
      if (IsWord("SELECT") || IsWord("WITH") || (IsSymbol("(") && LooksLikeQueryAhead())) {
        auto e = std::make_unique<Expr>(ExprKind::kInQuery);
        e->negated = negated;
        e->args.push_back(std::move(left));
        e->query = ParseQuery();
        ExpectSymbol(")");
        return e;
      }
      auto e = std::make_unique<Expr>(ExprKind::kInList);
      e->negated = negated;
      e->args.push_back(std::move(left));
      do e->args.push_back(ParseExpr());
      while (AcceptSymbol(","));
      ExpectSymbol(")");
      return e;
    }
    if (AcceptWord("BETWEEN")) {
      auto e = std::make_unique<Expr>(ExprKind::kBetween);
      e->negated = negated;
      e->args.push_back(std::move(left));
      // Bounds are parsed at the additive level, so this AND is BETWEEN's own: a BETWEEN 1 AND 2
      // AND b = 3 is (a BETWEEN 1 AND 2) AND (b = 3).
      e->args.push_back(ParseAdditive());
      ExpectWord("AND");
      e->args.push_back(ParseAdditive());
      return e;
    }
    if (AcceptWord("LIKE")) {
      auto e = std::make_unique<Expr>(ExprKind::kLike);
      e->negated = negated;
      e->args.push_back(std::move(left));
      e->args.push_back(ParseAdditive());
      // The optional ESCAPE expression becomes args[2].
      if (AcceptWord("ESCAPE")) e->args.push_back(ParseAdditive());
      return e;
    }
    if (negated) Fail("expected IN, BETWEEN or LIKE after NOT");
    return left;
  }

  ExprPtr ParseAdditive() {
    ExprPtr left = ParseMultiplicative();
    // +, - and || share one level and group from the left: 'x' || 1 + 2 is ('x' || 1) + 2.
    while (IsSymbol("+") || IsSymbol("-") || IsSymbol("||")) {
      std::string op = Next().text;
      left = MakeBinary(std::move(op), std::move(left), ParseMultiplicative());
    }
    return left;
  }

  ExprPtr ParseMultiplicative() {
    ExprPtr left = ParseUnary();
    while (IsSymbol("*") || IsSymbol("/")) {
      std::string op = Next().text;
      left = MakeBinary(std::move(op), std::move(left), ParseUnary());
    }
    return left;
  }

  ExprPtr ParseUnary() {
    if (IsSymbol("-") || IsSymbol("+")) {
      // A run of signs such as "- - x" recurses here without ParseExpr, so it counts its own
      // depth.
      DepthGuard guard(*this);
      auto e = std::make_unique<Expr>(ExprKind::kUnary);
      e->text = Next().text;
      e->args.push_back(ParseUnary());
      return e;
    }
    return ParsePrimary();
  }

  ExprPtr ParsePrimary() {
    DepthGuard guard(*this);
    const Token& t = Peek();
    switch (t.kind) {
      case TokenKind::kNumber: {
        Next();
        auto e = std::make_unique<Expr>(ExprKind::kNumber);
        e->text = t.text;
        return e;
      }
      case TokenKind::kString: {
        Next();
        auto e = std::make_unique<Expr>(ExprKind::kString);
        e->text = t.text;
        return e;
      }
      case TokenKind::kBind: {
        Next();
        auto e = std::make_unique<Expr>(ExprKind::kBind);
        e->text = t.text;
        return e;
      }
      case TokenKind::kSymbol:
        // "(" is the only symbol that can start a primary; Fail never returns, so control does not
        // fall into the next case.
        if (t.text == "(") return ParseParenthesised();
        Fail("unexpected '" + t.text + "'");
      case TokenKind::kWord:
        return ParseWordPrimary();
      case TokenKind::kQuotedName:
        return ParseNamePrimary();
      default:
        // Reached for kEnd and for a (+) mark that does not follow a column.
        Fail(t.kind == TokenKind::kEnd ? "unexpected end of statement" : "unexpected (+)");
    }
  }

  ExprPtr ParseParenthesised() {
    ExpectSymbol("(");
    // "(SELECT" is a scalar subquery; "((" counts as one only when nested parentheses open a query
    // and a set operator or ORDER follows the inner ")", as in "((SELECT a FROM t) UNION ...)".
    if (IsWord("SELECT") || IsWord("WITH") || (IsSymbol("(") && LooksLikeQueryAhead() && QueryParenthesesAhead())) {
      auto e = std::make_unique<Expr>(ExprKind::kSubquery);
      e->query = ParseQuery();
      ExpectSymbol(")");
      return e;
    }
    std::vector<ExprPtr> list;
    do list.push_back(ParseExpr());
    while (AcceptSymbol(","));
    ExpectSymbol(")");
    // One expression gives kParen and several give kRow: (a) versus (a, b).
    auto e = std::make_unique<Expr>(list.size() == 1 ? ExprKind::kParen : ExprKind::kRow);
    e->args = std::move(list);
    return e;
  }

  // At '(' ... '(' SELECT: decides between "((SELECT ...) UNION ...)" (a query) and
  // "((SELECT ...) + 1)" (an expression) by looking at what follows the matching ')'.
  bool QueryParenthesesAhead() const {
    int depth = 0;
    // Starting at the current "(", this finds its matching ")" and tests the next token; reaching
    // kEnd first gives false, leaving the error to the expression rules.
    for (size_t k = 0;; ++k) {
      const Token& t = Peek(k);
      if (t.kind == TokenKind::kEnd) return false;
      if (t.kind == TokenKind::kSymbol && t.text == "(") ++depth;
      if (t.kind == TokenKind::kSymbol && t.text == ")" && --depth == 0) {
        const Token& after = Peek(k + 1);
        return after.kind == TokenKind::kWord &&
               (after.text == "UNION" || after.text == "MINUS" || after.text == "INTERSECT" || after.text == "EXCEPT" ||
                after.text == "ORDER");
      }
    }
  }

  ExprPtr ParseWordPrimary() {
    const Token& t = Peek();
    if (t.text == "NULL") {
      Next();
      return std::make_unique<Expr>(ExprKind::kNull);
    }
    if (t.text == "CASE") return ParseCase();
    // EXISTS, CAST and EXTRACT are special only when "(" follows; otherwise they fall through to
    // the later checks.
    if (t.text == "EXISTS" && IsSymbol("(", 1)) {
      Next();
      Next();
      auto e = std::make_unique<Expr>(ExprKind::kExists);
      e->query = ParseQuery();
      ExpectSymbol(")");
      return e;
    }
    if (t.text == "CAST" && IsSymbol("(", 1)) {
      Next();
      Next();
      auto e = std::make_unique<Expr>(ExprKind::kCast);
      e->args.push_back(ParseExpr());
      ExpectWord("AS");
      // The type is kept as text, e.g. VARCHAR2(10 CHAR) becomes "VARCHAR2(10)".
      e->text = ParseTypeName();
      ExpectSymbol(")");
      return e;
    }
    if (t.text == "EXTRACT" && IsSymbol("(", 1)) {
      Next();
      Next();
      auto e = std::make_unique<Expr>(ExprKind::kExtract);
      // The field is any single word, kept upper-cased, e.g. YEAR.
      if (Peek().kind != TokenKind::kWord) Fail("expected a date field");
      e->text = Next().text;
      ExpectWord("FROM");
      e->args.push_back(ParseExpr());
      ExpectSymbol(")");
      return e;
    }
    // DATE or TIMESTAMP followed by a string becomes a typed literal, with the string's text in
    // args[0].
    if ((t.text == "DATE" || t.text == "TIMESTAMP") && Peek(1).kind == TokenKind::kString) {
      auto e = std::make_unique<Expr>(ExprKind::kDateLiteral);
      e->text = Next().text;
      auto literal = std::make_unique<Expr>(ExprKind::kString);
      literal->text = Next().text;
      e->args.push_back(std::move(literal));
      return e;
    }
    // SYSDATE alone becomes a kKeyword, while "SYSDATE(" or "USER.x" continue as a call or a
    // qualified name.
    if (IsPseudoColumn(t.text) && !IsSymbol("(", 1) && !IsSymbol(".", 1)) {
      Next();
      auto e = std::make_unique<Expr>(ExprKind::kKeyword);
      e->text = t.text;
      return e;
    }
    // Reserved words not handled above cannot start an expression, e.g. FROM in "SELECT FROM t".
    if (ReservedWords().contains(t.text)) Fail("unexpected " + t.text);
    return ParseNamePrimary();
  }

  std::string ParseTypeName() {
    std::string type;
    if (Peek().kind != TokenKind::kWord) Fail("expected a type name");
    // The type name is one word with optional sizes; NUMBER(10,2) stays "NUMBER(10,2)".
    type = Next().text;
    if (AcceptSymbol("(")) {
      type += "(";
      for (;;) {
        const Token& a = Next();
        if (a.kind != TokenKind::kNumber) Fail("expected a type size");
        type += a.text;
        if (AcceptSymbol(",")) {
          type += ",";
          continue;
        }
        // A CHAR or BYTE length unit after the last size is consumed and not kept.
        if (IsWord("CHAR") || IsWord("BYTE")) Next();
        break;
      }
      ExpectSymbol(")");
      type += ")";
    }
    return type;
  }

  ExprPtr ParseNamePrimary() {
    std::vector<Name> names;
    const Token& first = Next();
    // The first part may be a quoted name or an unquoted word; for the unquoted case the caller
    // has already ruled out reserved words.
    names.push_back({first.text, first.kind == TokenKind::kQuotedName});
    while (IsSymbol(".")) {
      Next();
      // "t.*" ends the name as a kStar with names [t].
      if (AcceptSymbol("*")) {
        auto star = std::make_unique<Expr>(ExprKind::kStar);
        star->names = std::move(names);
        return star;
      }
      if (!IsNameToken()) Fail("expected a name after '.'");
      const Token& t = Next();
      names.push_back({t.text, t.kind == TokenKind::kQuotedName});
    }
    // A "(" after the name makes it a call, as in pkg.fn(x).
    if (IsSymbol("(")) return ParseFunctionCall(std::move(names));
    auto e = std::make_unique<Expr>(ExprKind::kColumn);
    e->names = std::move(names);
    // A (+) is recorded only on a plain column, where the outer-join rewrite looks for it.
    if (Peek().kind == TokenKind::kOuterMark) {
      Next();
      e->outerMark = true;
    }
    return e;
  }

  ExprPtr ParseFunctionCall(std::vector<Name> names) {
    auto e = std::make_unique<Expr>(ExprKind::kFunction);
    e->names = std::move(names);
    ExpectSymbol("(");
    // DISTINCT or UNIQUE inside the call sets distinct; ALL is dropped.
    if (AcceptWord("DISTINCT") || AcceptWord("UNIQUE")) {
      e->distinct = true;
    } else {
      AcceptWord("ALL");
    }
    // "*" as the argument, as in COUNT(*), leaves args and argNames empty.
    if (AcceptSymbol("*")) {
      e->starArg = true;
    } else if (!IsSymbol(")")) {
      do {
        std::string argName;
        // NAME => value records NAME; a positional argument records an empty string, so argNames
        // stays aligned with args.
        if (Peek().kind == TokenKind::kWord && IsSymbol("=>", 1)) {
          argName = Next().text;
          Next();
        }
        e->argNames.push_back(std::move(argName));
        e->args.push_back(ParseExpr());
      } while (AcceptSymbol(","));
    }
    ExpectSymbol(")");
    // WITHIN GROUP (ORDER BY ...) follows the argument list, as in LISTAGG.
    if (IsWord("WITHIN")) {
      Next();
      ExpectWord("GROUP");
      ExpectSymbol("(");
      e->withinGroup = ParseOrderBy();
      ExpectSymbol(")");
    }
    if (IsWord("KEEP")) Fail("KEEP (DENSE_RANK ...) is not supported");
    if (AcceptWord("OVER")) e->over = ParseWindow();
    return e;
  }

  std::unique_ptr<WindowSpec> ParseWindow() {
    auto w = std::make_unique<WindowSpec>();
    ExpectSymbol("(");
    if (AcceptWord("PARTITION")) {
      ExpectWord("BY");
      do w->partitionBy.push_back(ParseExpr());
      while (AcceptSymbol(","));
    }
    if (IsWord("ORDER")) w->orderBy = ParseOrderBy();
    // The frame is copied as its words and numbers joined by single spaces, e.g. "ROWS BETWEEN
    // UNBOUNDED PRECEDING AND CURRENT ROW"; a symbol inside it fails, and the closing ")" is left
    // for ExpectSymbol.
    if (IsWord("ROWS") || IsWord("RANGE")) {
      // Frame clauses read the same in both dialects: copy the words up to the closing parenthesis.
      while (!IsSymbol(")")) {
        const Token& t = Next();
        if (t.kind == TokenKind::kEnd) Fail("unterminated window frame");
        if (t.kind != TokenKind::kWord && t.kind != TokenKind::kNumber) Fail("unexpected text in a window frame");
        if (!w->frame.empty()) w->frame += ' ';
        w->frame += t.text;
      }
    }
    ExpectSymbol(")");
    return w;
  }

  ExprPtr ParseCase() {
    ExpectWord("CASE");
    auto e = std::make_unique<Expr>(ExprKind::kCase);
    // Anything but WHEN right after CASE is the operand, stored at args[0]: CASE x WHEN 1 THEN 'a'
    // ELSE 'b' END gives args [x, 1, 'a', 'b'] with hasOperand and hasElse set.
    if (!IsWord("WHEN")) {
      e->hasOperand = true;
      e->args.push_back(ParseExpr());
    }
    // At least one WHEN is required.
    if (!IsWord("WHEN")) Fail("expected WHEN");
    while (AcceptWord("WHEN")) {
      e->args.push_back(ParseExpr());
      ExpectWord("THEN");
      e->args.push_back(ParseExpr());
    }
    if (AcceptWord("ELSE")) {
      e->hasElse = true;
      e->args.push_back(ParseExpr());
    }
    ExpectWord("END");
    return e;
  }

  // sql_ is a view of the caller's text, which must outlive the parser; the Statement it returns
  // holds its own strings.
  std::string_view sql_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  // Number of DepthGuard objects currently alive.
  int depth_ = 0;
};

}  // namespace

// Each call uses a new Parser, so the cursor and depth start at zero.
Statement ParseStatement(std::string_view sql) { return Parser(sql).Parse(); }

}  // namespace db::translator
