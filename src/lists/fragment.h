#pragma once
// Statement fragments: the one way a statement is written as pieces and spliced into its text, shared
// by the paged list frame (paged_list.h) and the named query frame (queries/named_query.h).
//
// A statement is a run of fragments joined with nothing in between: SQL text as written, a value of
// the call spliced in (quoted, as a checked number, or unchanged where the device sends a statement
// of its own), the server's date, an ERP parameter's value, or a choice between two runs by a value
// of the call or an ERP parameter. Where the values come from is the frame's: a list's call
// arguments and lookup columns, a named query's arguments, a history row's columns.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lists {

struct Fragment {
  enum class Kind { Sql, Quoted, Bare, Unchanged, Today, QuotedParameter, Choice };
  // What a choice tests: a value equal to `value`, an ERP parameter equal to `value`, a value whose
  // text begins with `value`, or a value read as an integer (refused when it is none) above 0.
  enum class Test { ValueEquals, ParameterEquals, ValueStartsWith, ValueAboveZero };
  Kind kind = Kind::Sql;
  Test test = Test::ValueEquals;
  std::string text;                 // the SQL text, the value's name or the parameter's key
  std::string value;                // a choice: what selects `then`
  std::vector<Fragment> then;       // a choice: the pieces when the test holds
  std::vector<Fragment> otherwise;  // a choice: the pieces otherwise

  Fragment(const char* sql) : text(sql) {}             // NOLINT: a literal is SQL text
  Fragment(std::string sql) : text(std::move(sql)) {}  // NOLINT
  Fragment(Kind k, std::string_view t) : kind(k), text(t) {}
};

// The named value as a quoted SQL text literal ('...' with inner quotes doubled).
inline Fragment Quoted(std::string_view name) { return {Fragment::Kind::Quoted, name}; }
// The named value as a bare number literal; anything but a number is refused with a database error
// ("invalid number") when the statement is built.
inline Fragment Bare(std::string_view name) { return {Fragment::Kind::Bare, name}; }
// The named value as received: only where the device sends a statement of its own.
inline Fragment Unchanged(std::string_view name) { return {Fragment::Kind::Unchanged, name}; }
// Today's date by the server's clock as a quoted SQL text in the Brazilian short date form
// ('13/12/2026'), for statements that read it with TO_DATE(..., 'DD/MM/RRRR').
inline Fragment Today() { return {Fragment::Kind::Today, ""}; }
// The ERP parameter's value (Checa_Parametro) as a quoted SQL text literal.
inline Fragment QuotedParameter(std::string_view key) { return {Fragment::Kind::QuotedParameter, key}; }
// `then` when the named value is exactly `value`, else `otherwise`.
Fragment IfEquals(std::string_view name, std::string_view value, std::vector<Fragment> then,
                  std::vector<Fragment> otherwise = {});
// `then` when the ERP parameter's value is exactly `value`, else `otherwise`; the parameter is read
// only when the fragment is reached.
Fragment WhenParameter(std::string_view key, std::string_view value, std::vector<Fragment> then,
                       std::vector<Fragment> otherwise = {});
// `then` when the named value begins with `prefix` (a document kind by its first letter), else
// `otherwise`.
Fragment IfStartsWith(std::string_view name, std::string_view prefix, std::vector<Fragment> then,
                      std::vector<Fragment> otherwise = {});
// `then` when the named value, read as an integer, is above 0, else `otherwise`; a value that is no
// integer ("", "12a", "1.5") refuses the statement with "'<value>' is not a valid integer value".
Fragment IfAboveZero(std::string_view name, std::vector<Fragment> then, std::vector<Fragment> otherwise = {});

// Runs of fragments one after the other, for statements that share a run (one selection of rows
// in several lists, one subquery in several branches).
std::vector<Fragment> Joined(std::initializer_list<std::vector<Fragment>> runs);

// Where a statement's values come from. `value` gives a named value (a programming error, thrown as
// std::logic_error, for a name the frame does not have); `parameter` reads an ERP parameter and may
// be empty when the frame's statements read none.
struct FragmentValues {
  std::function<const std::string&(std::string_view name)> value;
  std::function<std::string(std::string_view key)> parameter;
};

// Appends the statement text of the fragments to sql.
void AppendFragments(const std::vector<Fragment>& fragments, const FragmentValues& values, std::string& sql);

// The run a choice takes for these values.
const std::vector<Fragment>& Chosen(const Fragment& choice, const FragmentValues& values);

// The integer of a text as the ERP's clients convert it: optional blanks and sign, then decimal
// digits within 32 bits; otherwise "'<text>' is not a valid integer value" (std::invalid_argument).
int StrToInt(std::string_view text);

}  // namespace lists
