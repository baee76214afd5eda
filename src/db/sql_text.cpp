/*
 * Quotes SQL string literals, checks bare numeric literals, and finds the named parameters of
 * statement text. FindNamedParams walks the text once and skips quoted literals, quoted
 * identifiers, comments and dollar-quoted bodies, so a colon inside them is never taken for a
 * parameter. ParamNames reduces its result to distinct names in order of first appearance.
 */
#include "db/sql_text.h"

#include <algorithm>
#include <cctype>

#include "db/error.h"
#include "text/ascii.h"

namespace db {

// Each single quote is doubled: it's becomes 'it''s'.
std::string QuotedStr(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('\'');
  for (char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  out.push_back('\'');
  return out;
}

// An optional sign, digits, then an optional dot and digits, with at least one digit overall:
// "-1.5", ".5" and "5." pass; "", "+", "." and "1e3" fail.
bool IsBareNumber(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t intDigits = 0, fracDigits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++intDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++fracDigits;
    if (fracDigits == 0 && intDigits == 0) return false;
  }
  return i == s.size() && (intDigits + fracDigits) > 0;
}

std::string BareNumber(std::string_view text) {
  if (!IsBareNumber(text)) throw Error("invalid number: " + QuotedStr(text) + " is not a numeric literal", "22018");
  return std::string(text);
}

namespace {
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#'; }
}  // namespace

std::vector<NamedParam> FindNamedParams(std::string_view sql) {
  std::vector<NamedParam> out;
  const std::size_t n = sql.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      const char q = c;
      ++i;
      while (i < n) {
        if (sql[i] == q) {
          // A doubled quote inside a literal or a quoted identifier is an escaped quote and does
          // not end it.
          if (i + 1 < n && sql[i + 1] == q) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      // An unterminated comment runs to the end of the text.
      const std::size_t end = sql.find("*/", i + 2);
      i = end == std::string_view::npos ? n : end + 2;
    } else if (c == '$' && (i == 0 || !IsIdentChar(sql[i - 1]))) {
      // Dollar quote: $$ or $tag$.
      std::size_t j = i + 1;
      while (j < n && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
      // $$ or $tag$ with an alphanumeric tag opens a body that ends at the next identical tag, as
      // in $fn$ ... $fn$; a '$' that follows an identifier character is skipped above.
      if (j < n && sql[j] == '$') {
        const std::string_view tag = sql.substr(i, j - i + 1);
        const std::size_t end = sql.find(tag, j + 1);
        i = end == std::string_view::npos ? n : end + tag.size();
      } else {
        ++i;
      }
    } else if (c == ':') {
      // "::" (cast) and ":=" are skipped as pairs, and a colon right after another colon, as the
      // third of ":::", is skipped too.
      if (i + 1 < n && (sql[i + 1] == ':' || sql[i + 1] == '=')) {
        i += 2;
        continue;
      }
      if (i > 0 && sql[i - 1] == ':') {
        ++i;
        continue;
      }
      if (i + 1 < n && IsIdentStart(sql[i + 1])) {
        std::size_t j = i + 1;
        while (j < n && IsIdentChar(sql[j])) ++j;
        NamedParam p;
        // Offset and length cover the colon and the name, so ":cod" is replaced whole while the
        // name is stored as "COD".
        p.offset = i;
        p.length = j - i;
        p.name = text::ToUpperAscii(sql.substr(i + 1, j - i - 1));
        out.push_back(std::move(p));
        i = j;
      } else {
        ++i;
      }
    } else {
      ++i;
    }
  }
  return out;
}

std::vector<std::string> ParamNames(std::string_view sql) {
  std::vector<std::string> names;
  for (NamedParam& param : FindNamedParams(sql)) {
    // ":a" and ":A" give one entry, kept at its first position.
    if (std::find(names.begin(), names.end(), param.name) == names.end()) names.push_back(std::move(param.name));
  }
  return names;
}

}  // namespace db
