#pragma once
// Splits an Oracle statement into tokens; comments and optimizer hints are dropped.
#include <string>
#include <string_view>
#include <vector>

namespace db::translator {

enum class TokenKind {
  kWord,        // identifier or keyword, text upper-cased
  kQuotedName,  // "Name": text without the quotes
  kNumber,
  kString,     // text: the value, quotes removed and '' undoubled
  kBind,       // ? or :NAME
  kOuterMark,  // (+)
  kSymbol,     // punctuation and operators: ( ) , . ; * + - / || = <> < > <= >= { } =>
  kEnd,
};

struct Token {
  TokenKind kind;
  std::string text;
  size_t offset;  // byte offset in the statement, for error messages
};

// Throws TranslateError for an unterminated literal, quoted name or comment, or a character that
// has no place in a statement.
std::vector<Token> Tokenize(std::string_view sql);

}  // namespace db::translator
