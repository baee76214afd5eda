/*
 * Turns statement text into tokens in one left-to-right pass, each carrying its byte offset for
 * error messages. Whitespace and both comment forms are skipped. Words are upper-cased, while
 * string literals, quoted names and named binds keep their case. The list always ends with a kEnd
 * token at offset sql.size().
 */
#include "db/translator/lexer.h"

#include <cctype>

#include "db/translator/errors.h"
#include "text/ascii.h"

namespace db::translator {
namespace {

// Bytes from 0x80 up count as letters, so UTF-8 encoded names tokenize as words.
bool IsWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

}  // namespace

std::vector<Token> Tokenize(std::string_view sql) {
  std::vector<Token> tokens;
  size_t i = 0;
  const size_t n = sql.size();
  // at returns '\0' past the end, so lookahead needs no bounds check.
  auto at = [&](size_t k) -> char { return k < n ? sql[k] : '\0'; };
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(sql[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    const size_t start = i;
    // A line comment runs to the newline or the end of the text; the newline is then skipped as
    // whitespace.
    if (c == '-' && at(i + 1) == '-') {
      while (i < n && sql[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && at(i + 1) == '*') {
      const size_t end = sql.find("*/", i + 2);
      if (end == std::string_view::npos) throw SyntaxError("unterminated comment", sql, start);
      i = end + 2;
      continue;
    }
    // Two quotes inside a literal stand for one: 'it''s' yields the value it's.
    if (c == '\'') {
      std::string value;
      ++i;
      for (;;) {
        if (i >= n) throw SyntaxError("unterminated text literal", sql, start);
        if (sql[i] == '\'') {
          if (at(i + 1) == '\'') {
            value += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += sql[i++];
      }
      tokens.push_back({TokenKind::kString, std::move(value), start});
      continue;
    }
    if (c == '"') {
      const size_t end = sql.find('"', i + 1);
      if (end == std::string_view::npos) throw SyntaxError("unterminated quoted name", sql, start);
      if (end == i + 1) throw SyntaxError("empty quoted name", sql, start);
      tokens.push_back({TokenKind::kQuotedName, std::string(sql.substr(i + 1, end - i - 1)), start});
      i = end + 1;
      continue;
    }
    if (std::isdigit(c) || (c == '.' && std::isdigit(static_cast<unsigned char>(at(i + 1))))) {
      while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
      // A second dot ends the number before the first, so "1..5" begins with the number 1 rather
      // than "1.".
      if (at(i) == '.' && at(i + 1) != '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
      }
      // An exponent is taken only when digits follow the E or its sign: "2E3" is one number, while
      // "2EX" is the number 2 followed by the word EX.
      if ((at(i) == 'e' || at(i) == 'E') &&
          (std::isdigit(static_cast<unsigned char>(at(i + 1))) ||
           ((at(i + 1) == '+' || at(i + 1) == '-') && std::isdigit(static_cast<unsigned char>(at(i + 2)))))) {
        i += 2;
        while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
      }
      tokens.push_back({TokenKind::kNumber, std::string(sql.substr(start, i - start)), start});
      continue;
    }
    if (IsWordStart(c)) {
      while (i < n && IsWordChar(static_cast<unsigned char>(sql[i]))) ++i;
      tokens.push_back({TokenKind::kWord, text::ToUpperAscii(sql.substr(start, i - start)), start});
      continue;
    }
    if (c == '?') {
      tokens.push_back({TokenKind::kBind, "?", start});
      ++i;
      continue;
    }
    if (c == ':' && IsWordStart(static_cast<unsigned char>(at(i + 1)))) {
      ++i;
      while (i < n && IsWordChar(static_cast<unsigned char>(sql[i]))) ++i;
      // The bind keeps its colon and its case as written, e.g. ":id".
      tokens.push_back({TokenKind::kBind, std::string(sql.substr(start, i - start)), start});
      continue;
    }
    if (c == '(') {
      size_t k = i + 1;
      while (k < n && std::isspace(static_cast<unsigned char>(sql[k]))) ++k;
      // "(+)" is one token even with spaces inside, such as "( + )"; any other "(" falls through
      // to the symbol table.
      if (at(k) == '+') {
        size_t m = k + 1;
        while (m < n && std::isspace(static_cast<unsigned char>(sql[m]))) ++m;
        if (at(m) == ')') {
          tokens.push_back({TokenKind::kOuterMark, "(+)", start});
          i = m + 1;
          continue;
        }
      }
    }
    // Two-character operators are tried before single characters, so "<=" is one token; "!=" and
    // "^=" are both stored as "<>".
    static constexpr std::string_view kTwoChar[] = {"||", "<>", "!=", "^=", "<=", ">=", "=>"};
    bool matched = false;
    for (std::string_view op : kTwoChar) {
      if (sql.substr(i, 2) == op) {
        std::string text(op);
        if (op == "!=" || op == "^=") text = "<>";
        tokens.push_back({TokenKind::kSymbol, std::move(text), start});
        i += 2;
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (std::string_view("(),.;*+-/=<>{}%").find(static_cast<char>(c)) != std::string_view::npos) {
      tokens.push_back({TokenKind::kSymbol, std::string(1, static_cast<char>(c)), start});
      ++i;
      continue;
    }
    throw SyntaxError(std::string("unexpected character '") + static_cast<char>(c) + "'", sql, start);
  }
  // With offset n, an error raised at this token reports "at the end".
  tokens.push_back({TokenKind::kEnd, "", n});
  return tokens;
}

}  // namespace db::translator
