#pragma once
// The safe SQL text helpers every statement builder uses.
#include <string>
#include <string_view>
#include <vector>

namespace db {

// A quoted SQL text literal: single quotes around, every inner single quote doubled
// (Delphi's QuotedStr): O'Brien -> 'O''Brien', "" -> ''.
std::string QuotedStr(std::string_view text);

// The checked bare-number splice: returns text unchanged when it is a number literal
// ([+-]digits[.digits], or [+-].digits; no blanks, no exponent, no comma) and throws db::Error
// (SQLSTATE 22018, "invalid number") for anything else, the empty text included. Use it wherever a
// Part splices a device value into SQL without quotes.
std::string BareNumber(std::string_view text);
// The same check without throwing.
bool IsBareNumber(std::string_view text);

// A named parameter found in a statement text (":COD").
struct NamedParam {
  std::string name;    // upper-cased, without the colon
  std::size_t offset;  // position of the ':' in the text
  std::size_t length;  // length of ":NAME"
};

// Finds the named parameters of a statement: ':' followed by a letter or '_' and then letters,
// digits, '_', '$' or '#'. Skips string literals ('...', with '' inside), quoted identifiers
// ("..."), comments (-- and /* */), PostgreSQL casts (::), assignments (:=) and dollar-quoted
// bodies ($$...$$ or $tag$...$tag$).
std::vector<NamedParam> FindNamedParams(std::string_view sql);

// The parameters a statement declares, as Query::Open binds them: each name once (upper case), in
// the order of its first occurrence (":COD ... :cod, :X" gives {"COD", "X"}). For statements whose
// text the server does not write (a formula stored in the ERP), to set a parameter by position.
std::vector<std::string> ParamNames(std::string_view sql);

}  // namespace db
