#pragma once
// The paged list frame: one description per list and one runner for all of them.
//
// A paged list answers three forms of one statement (see list_args.h): the count form
//   " SELECT COUNT(*) QTD " + body + key filter
// the page form
//   " SELECT * " + body + key filter + " WHERE LINHA BETWEEN <vInicio> AND <vFim>"
// and all rows
//   " SELECT * " + body + key filter
// where the body numbers the rows of the list's inner statement with ROWNUM as LINHA
// (" FROM (SELECT ROWNUM LINHA, X.* FROM (<inner statement> ) X ") and the key filter drops the rows
// whose key column is null (" WHERE X.CD_MODULO IS NOT NULL) Z").
//
// The runner (RunList) logs the opening lines, runs the lookup statement when the list has one,
// opens the statement on the session's connection (all rows fetched at once), logs the after-open
// lines, and when there are rows fills one element per row: in the count form only the count
// field, from QTD, with the line "<countPrefix><QTD>"; in the row forms the mapped fields, with the
// line "<rowPrefix><name column>..." then the nested statements and the per-row work.
// It releases the query, logs the closing line and the dashes, and returns the list, or no list
// when the statement gave no rows (the count form always gives one). A database error leaves the
// runner as it is, after the query is released, without the closing lines.
//
// A list reads like this:
//
//   const lists::PagedList kModulos{
//       .listClass = transfer::TListaModulo::Class,
//       .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT M.CD_MODULO_MOBILE CD_MODULO, ", ...,
//                " ) X "},
//       .keyFilter = lists::KeyFilter("CD_MODULO"),
//       .fields = {{"CD_MODULO", transfer::TModulo::FCd_Modulo}, ...},
//       .countField = transfer::TModulo::FQtd_Registro,
//       .log = {.opening = {"ListaModulo - Criando Querys"}, .countPrefix = "...", ...},
//   };
//
// Device and database values enter a statement only through Quoted(name) (a quoted SQL text) or
// Bare(name) (a checked number literal); vInicio and vFim enter as decimal integers.
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lists/fragment.h"
#include "lists/list_args.h"
#include "transfer/record.h"

namespace db {
class Query;
}
namespace session {
class TServerMethods1;
}

namespace lists {

// The pieces of a statement are lists::Fragment (fragment.h): SQL text, Quoted(name), Bare(name),
// Today(), IfEquals(name, value, then, otherwise), ... The names are the call's text arguments and
// the lookup's columns.

// " WHERE X.<column> IS NOT NULL) Z", the usual key filter.
std::string KeyFilter(std::string_view column);

// Which column fills which text field of the element.
struct ColumnField {
  std::string_view column;
  transfer::TextField field;
};

// A log line: a text, followed by the value of a call argument when one is named.
struct LogLine {
  std::string_view text;
  std::string_view argument;

  LogLine(const char* t) : text(t) {}  // NOLINT: a literal is the whole line
  LogLine(std::string_view t, std::string_view a) : text(t), argument(a) {}
};
// "<text><argument's value>", e.g. WithArgument("Inicializando status cancela - Data: ", "vData").
inline LogLine WithArgument(std::string_view text, std::string_view argument) { return {text, argument}; }

// A further piece of the row line: a text, then a column's device text.
struct TextColumn {
  std::string_view text;
  std::string_view column;
};
// A row line made from several columns of the row.
using RowLine = std::function<std::string(const db::Query& query, std::size_t row)>;

struct ListLog {
  std::vector<LogLine> opening;             // before anything runs
  std::vector<std::string_view> afterOpen;  // once the list's statement is open
  std::string_view countPrefix;             // count form: prefix + QTD
  std::string_view rowPrefix;               // row forms, per row: prefix + name column + rowMore
  std::string_view nameColumn;              // empty: the row line is the prefix alone
  std::vector<TextColumn> rowMore;          // after the name column, in order
  RowLine rowLine;                          // when set, the row line instead of prefix + name column
  std::string_view closing;                 // then the dashes
  int dashes = 28;
};

// What per-row work sees: the session, the call, the open query and the row, and the element just
// filled (nested lists are added to `list`).
struct RowContext {
  session::TServerMethods1& module;
  const ListArgs& args;
  const db::Query& query;
  std::size_t row;
  transfer::List& list;
  transfer::Record& element;
};
using RowWork = std::function<void(RowContext&)>;
// Work done once per call when the statement gave rows, in every form (count included), before the
// first element is filled (the pictures' working folder).
using RowsWork = std::function<void(session::TServerMethods1& module, const ListArgs& args)>;

// A statement run on the list's query before the list itself, in the page form only; its first
// row's columns are copied into every element of the page.
struct PageConstants {
  std::string_view statement;
  std::vector<ColumnField> fields;
};

// A nested statement run per row in the row forms: head + the row's key column as a quoted SQL text
// + tail; its rows become elements of the element's array field `into`, in row order.
struct NestedRows {
  std::string_view head;
  std::string_view keyColumn;
  std::string_view tail;
  std::vector<ColumnField> fields;
  transfer::ArrayField into;
};

struct PagedList {
  transfer::ClassId listClass = transfer::ClassId::None;
  // The X of the published pair GetListaX / GetJSONListaX; empty: named after the list class
  // (TListaX). A list answering another domain's class names itself (GetListaClienteLogistica
  // answers TListaCliente).
  std::string_view name;
  // false: a single statement (body alone, no head, no key filter), always in the row form.
  bool paged = true;
  // false: no page form; vTipo "T" counts and any other value (also "I") gives every row, vInicio
  // and vFim being ignored (a list a device always takes whole, such as the inventory bar codes).
  bool pageForm = true;
  // The head of the row forms; the count form's is always " SELECT COUNT(*) QTD ".
  std::string_view rowHead = " SELECT * ";
  std::vector<Fragment> body;
  std::string keyFilter;
  // The column the page form's " WHERE <column> BETWEEN <vInicio> AND <vFim>" reads.
  std::string_view pageColumn = "LINHA";
  std::vector<ColumnField> fields;
  std::optional<transfer::TextField> countField;  // the element's FQtd_Registro
  ListLog log;
  std::optional<PageConstants> pageConstants;
  // A statement run first, in every form; the columns of its first row join the call's text
  // arguments under their column names (empty texts when it gives no row), so that the body can
  // splice them (Quoted("ID"), Bare("NIVEL_APROVACAO")) or choose by them (IfEquals).
  std::vector<Fragment> lookup;
  std::vector<NestedRows> nested;  // per row, in order, before perRow
  // Fetch each nested statement once for the whole page (its head's final "<key> = " becomes
  // "<key> IN (<the page's keys>)", at most 1000 keys a statement) instead of once per row; the
  // elements get the same rows and the log the same lines. Only for nested statements whose rows
  // do not depend on the other keys' rows (no analytic functions across rows, as the tiers have).
  bool nestedPerPage = false;
  RowsWork beforeRows;
  RowWork perRow;
};

// The form the list answers for these arguments: vTipo's form (list_args.h), All for a single
// statement, and All in place of Page for a list without a page form.
Form FormOf(const PagedList& list, const ListArgs& args);

// The statement text the list sends for these arguments.
std::string BuildStatement(const PagedList& list, const ListArgs& args);

// Runs the list on the session's connection (see the top of this file).
std::unique_ptr<transfer::List> RunList(session::TServerMethods1& module, const PagedList& list, const ListArgs& args);

// Fills the elements of `list` from every row of an open query by the column table, one element per
// row in row order, calling `perElement` after each; used by the runner and by per-row work that
// reads nested statements (addresses, items) into an array of a parent element.
void FillRows(const db::Query& query, const std::vector<ColumnField>& fields,
              const std::function<transfer::Record&()>& newElement,
              const std::function<void(std::size_t row, transfer::Record&)>& perElement = {});

}  // namespace lists
