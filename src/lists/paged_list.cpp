/*
 * Runs one paged list description against the session's connection and turns the result rows into
 * elements of a transfer list. RunList first checks bare arguments, logs the opening lines, then
 * may run a lookup whose first row adds arguments, then may read the page constants, and finally
 * opens the statement that BuildStatement assembles for the count, page or all-rows form.
 * ReadCount or ReadRows then fills one element per row. NestedQueries adds child elements per row,
 * either by re-running a query per row or from rows fetched once per page and indexed by key. Bind
 * resolves column positions once, so each row's fill only indexes by position.
 */
#include "lists/paged_list.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "db/query.h"
#include "db/sql_text.h"
#include "db/value.h"
#include "session/server_methods.h"

namespace lists {

namespace {

// ReadCount looks this column up by the alias QTD, so the alias here and that lookup must stay the
// same.
constexpr std::string_view kCountHead = " SELECT COUNT(*) QTD ";

// The call's text arguments (and lookup columns) as the values a statement splices.
FragmentValues ValuesOf(const ListArgs& args) {
  // The value function holds args by reference, so it is valid only while args lives; every use in
  // this file consumes it within the same call.
  return {.value = [&args](std::string_view name) -> const std::string& { return args.text(name); }, .parameter = {}};
}

void AppendFragments(const std::vector<Fragment>& fragments, const ListArgs& args, std::string& sql) {
  lists::AppendFragments(fragments, ValuesOf(args), sql);
}

// Refuses a call argument spliced bare that is no number, wherever the description splices it, so
// that nothing runs for it; values a lookup brings are checked when the statement is built.
void CheckBareArguments(const std::vector<Fragment>& fragments, const ListArgs& args) {
  for (const Fragment& fragment : fragments) {
    // Only names that are call arguments are checked here; a bare name that the lookup supplies is
    // not among the arguments yet. BareNumber is called only for its check, and its result is
    // discarded.
    if (fragment.kind == Fragment::Kind::Bare && args.has(fragment.text)) {
      db::BareNumber(args.text(fragment.text));
    } else if (fragment.kind == Fragment::Kind::Choice) {
      // A choice that can be decided from the arguments has only its chosen branch checked.
      // Otherwise both branches are checked, since either one may end up in the statement.
      if (fragment.test != Fragment::Test::ParameterEquals && args.has(fragment.text)) {
        CheckBareArguments(Chosen(fragment, ValuesOf(args)), args);
      } else {
        CheckBareArguments(fragment.then, args);
        CheckBareArguments(fragment.otherwise, args);
      }
    }
  }
}

// A column position resolved once per query, paired with the field it fills.
struct BoundField {
  std::size_t column;
  transfer::TextField field;
};

// ColumnIndex runs once per field here rather than once per row and field.
std::vector<BoundField> Bind(const db::Query& query, const std::vector<ColumnField>& fields) {
  std::vector<BoundField> bound;
  bound.reserve(fields.size());
  for (const ColumnField& f : fields) bound.push_back({query.ColumnIndex(f.column), f.field});
  return bound;
}

// Each field is cleared first because AppendForDevice appends to the text rather than replacing
// it.
void Fill(const db::Query& query, std::size_t row, const std::vector<BoundField>& bound, transfer::Record& element) {
  for (const BoundField& b : bound) {
    std::string& text = element.text(b.field);
    text.clear();
    db::AppendForDevice(query.at(row, b.column), text);
  }
}

}  // namespace

// For example, KeyFilter("CD_MODULO") gives " WHERE X.CD_MODULO IS NOT NULL) Z", closing the
// parenthesis the body opens before X.
std::string KeyFilter(std::string_view column) { return " WHERE X." + std::string(column) + " IS NOT NULL) Z"; }

// For example, a paged list with pageForm false that is asked for the page form answers All, so
// vInicio and vFim are ignored.
Form FormOf(const PagedList& list, const ListArgs& args) {
  if (!list.paged) return Form::All;
  const Form form = args.form();
  return form == Form::Page && !list.pageForm ? Form::All : form;
}

// For the page form with vInicio 1 and vFim 50 this gives rowHead + body + keyFilter + " WHERE
// LINHA BETWEEN 1 AND 50". An unpaged list sends only its body.
std::string BuildStatement(const PagedList& list, const ListArgs& args) {
  std::string sql;
  sql.reserve(2048);
  const Form form = FormOf(list, args);
  if (list.paged) sql += form == Form::Count ? kCountHead : list.rowHead;
  AppendFragments(list.body, args, sql);
  if (!list.paged) return sql;
  sql += list.keyFilter;
  // The bounds are written as decimal integers with to_string, so they need no quoting.
  if (form == Form::Page) {
    sql += " WHERE ";
    sql += list.pageColumn;
    sql += " BETWEEN ";
    sql += std::to_string(args.vInicio);
    sql += " AND ";
    sql += std::to_string(args.vFim);
  }
  return sql;
}

void FillRows(const db::Query& query, const std::vector<ColumnField>& fields,
              const std::function<transfer::Record&()>& newElement,
              const std::function<void(std::size_t row, transfer::Record&)>& perElement) {
  // An empty result adds no elements and does no column lookups.
  if (query.rowCount() == 0) return;
  const std::vector<BoundField> bound = Bind(query, fields);
  for (std::size_t row = 0; row < query.rowCount(); ++row) {
    transfer::Record& element = newElement();
    Fill(query, row, bound, element);
    if (perElement) perElement(row, element);
  }
}

namespace {

// The count form: one element per row (COUNT gives one), only the count field set.
void ReadCount(session::TServerMethods1& module, const PagedList& list, const db::Query& query,
               transfer::List& result) {
  // There is no countField check before logging: the count is logged and an element is added even
  // when the list has no countField.
  const std::size_t qtd = query.ColumnIndex("QTD");
  for (std::size_t row = 0; row < query.rowCount(); ++row) {
    std::string count = db::RenderForDevice(query.at(row, qtd));
    module.P_Gera_Log(std::string(list.log.countPrefix) + count);
    transfer::Record& element = result.Add();
    if (list.countField) element.Set(*list.countField, std::move(count));
  }
}

// The nested statements of one call. Per row (the default): one query each, reused row after row.
// Per page: each statement run before the rows are read, for the page's keys in runs of at most
// kKeysPerStatement, its rows given to the elements by key in the order they come.
class NestedQueries {
 public:
  // Oracle takes at most 1000 expressions in an IN list.
  static constexpr std::size_t kKeysPerStatement = 1000;

  // A reusable query is made for each nested statement even in per-page mode. Per page, FetchPage
  // runs every nested statement here, before ReadRows reads its first row.
  NestedQueries(session::TServerMethods1& module, const PagedList& list, const db::Query& query)
      : module_(module), nested_(list.nested), byKey_(list.nested.size()) {
    for (std::size_t i = 0; i < nested_.size(); ++i) {
      queries_.push_back(std::make_unique<db::Query>(module.FDConnection()));
      if (list.nestedPerPage) FetchPage(i, query);
    }
    perPage_ = list.nestedPerPage;
  }

  void Fill(const db::Query& query, std::size_t row, transfer::List& result, transfer::Record& element) {
    for (std::size_t i = 0; i < nested_.size(); ++i) {
      const NestedRows& nested = nested_[i];
      // The key is rendered as device text, the same way FetchPage renders the keys it indexes, so
      // the two match textually.
      const std::string key = db::RenderForDevice(query.at(row, query.ColumnIndex(nested.keyColumn)));
      auto add = [&]() -> transfer::Record& { return result.Add(element, nested.into); };
      if (perPage_) {
        const auto found = byKey_[i].find(key);
        // A key with no nested rows adds no children.
        if (found == byKey_[i].end()) continue;
        for (const auto& [page, pageRow] : found->second) {
          transfer::Record& child = add();
          lists::Fill(*pages_[page].query, pageRow, pages_[page].bound, child);
        }
        continue;
      }
      // Per row, the same query is closed and reopened with head + quoted key + tail; sql_ is
      // reused as the buffer.
      db::Query& rows = *queries_[i];
      sql_.assign(nested.head);
      sql_ += db::QuotedStr(key);
      sql_ += nested.tail;
      rows.Close();
      rows.Open(sql_);
      FillRows(rows, nested.fields, add);
    }
  }

 private:
  struct Page {
    std::unique_ptr<db::Query> query;
    std::vector<BoundField> bound;
  };

  // For example, the head "... WHERE I.CD_PEDIDO = " becomes "... WHERE I.CD_PEDIDO IN ('7', '9')"
  // followed by the tail. Only text before the last '=' is kept, and only spaces may follow that
  // '='.
  void FetchPage(std::size_t i, const db::Query& query) {
    const NestedRows& nested = nested_[i];
    const std::string_view head = nested.head;
    const std::size_t equals = head.rfind('=');
    if (equals == std::string_view::npos || head.find_first_not_of(' ', equals + 1) != std::string_view::npos) {
      throw std::logic_error("a nested statement fetched per page must end its head with \"<key column> = \"");
    }
    std::vector<std::string> keys;
    // Duplicate keys are dropped and the first-seen order is kept, so each key is sent once.
    std::unordered_set<std::string> seen;
    const std::size_t keyColumn = query.ColumnIndex(nested.keyColumn);
    for (std::size_t row = 0; row < query.rowCount(); ++row) {
      std::string key = db::RenderForDevice(query.at(row, keyColumn));
      if (seen.insert(key).second) keys.push_back(std::move(key));
    }
    // For example, 2500 keys give three statements, with first at 0, 1000 and 2000, holding 1000,
    // 1000 and 500 keys.
    for (std::size_t first = 0; first < keys.size(); first += kKeysPerStatement) {
      std::string sql(head.substr(0, equals));
      sql += "IN (";
      for (std::size_t k = first; k < std::min(keys.size(), first + kKeysPerStatement); ++k) {
        if (k > first) sql += ", ";
        sql += db::QuotedStr(keys[k]);
      }
      sql += ")";
      sql += nested.tail;
      Page page{std::make_unique<db::Query>(module_.FDConnection()), {}};
      page.query->Open(sql);
      // A batch with no rows is not kept and adds nothing to the index.
      if (page.query->rowCount() == 0) continue;
      page.bound = Bind(*page.query, nested.fields);
      const std::size_t pageKey = page.query->ColumnIndex(nested.keyColumn);
      for (std::size_t row = 0; row < page.query->rowCount(); ++row) {
        // pages_.size(), taken before the push_back below, is the index this page will have.
        byKey_[i][db::RenderForDevice(page.query->at(row, pageKey))].emplace_back(pages_.size(), row);
      }
      pages_.push_back(std::move(page));
    }
  }

  session::TServerMethods1& module_;
  const std::vector<NestedRows>& nested_;
  bool perPage_ = false;
  std::vector<std::unique_ptr<db::Query>> queries_;
  std::vector<Page> pages_;
  // Per nested statement: key -> (page, row) in the order the rows came.
  std::vector<std::unordered_map<std::string, std::vector<std::pair<std::size_t, std::size_t>>>> byKey_;
  std::string sql_;
};

// The row forms: per row its log line, then the element with its fields, the page constants, the
// nested statements and the per-row work.
void ReadRows(session::TServerMethods1& module, const PagedList& list, const ListArgs& args, const db::Query& query,
              const std::vector<std::pair<transfer::TextField, std::string>>& constants, transfer::List& result) {
  const bool logsName = !list.log.nameColumn.empty();
  // The value 0 is a placeholder that is never read when no name column is logged.
  const std::size_t nameColumn = logsName ? query.ColumnIndex(list.log.nameColumn) : 0;
  std::vector<std::pair<std::string_view, std::size_t>> more;
  for (const TextColumn& piece : list.log.rowMore) more.emplace_back(piece.text, query.ColumnIndex(piece.column));
  const std::vector<BoundField> bound = Bind(query, list.fields);
  NestedQueries nested(module, list, query);
  std::string line;
  for (std::size_t row = 0; row < query.rowCount(); ++row) {
    if (list.log.rowLine) {
      line = list.log.rowLine(query, row);
    } else {
      line.assign(list.log.rowPrefix);
      if (logsName) db::AppendForDevice(query.at(row, nameColumn), line);
      for (const auto& [text, column] : more) {
        line += text;
        db::AppendForDevice(query.at(row, column), line);
      }
    }
    module.P_Gera_Log(line);
    transfer::Record& element = result.Add();
    Fill(query, row, bound, element);
    // Constants are set after the mapped fields, so they overwrite any field both set. Nested
    // children and per-row work come after both.
    for (const auto& [field, value] : constants) element.Set(field, value);
    nested.Fill(query, row, result, element);
    if (list.perRow) {
      RowContext context{module, args, query, row, result, element};
      list.perRow(context);
    }
  }
}

// The call's arguments with the lookup's first row added under its column names.
ListArgs WithLookup(db::Query& query, const PagedList& list, const ListArgs& args) {
  // The lookup's columns are appended as texts, with empty values when it gives no row. The query
  // is closed so the caller can reuse it.
  std::string sql;
  AppendFragments(list.lookup, args, sql);
  query.Open(sql);
  ListArgs extended = args;
  for (std::size_t column = 0; column < query.columnCount(); ++column) {
    extended.texts.emplace_back(query.columns()[column].name,
                                query.rowCount() == 0 ? std::string() : db::RenderForDevice(query.at(0, column)));
  }
  query.Close();
  return extended;
}

}  // namespace

std::unique_ptr<transfer::List> RunList(session::TServerMethods1& module, const PagedList& list, const ListArgs& args) {
  // The form is taken from the call's own arguments, before any lookup adds to them.
  const Form form = FormOf(list, args);
  // Built, or at least checked, before anything runs, so that an argument refused as a number stops
  // the call at once.
  CheckBareArguments(list.lookup, args);
  CheckBareArguments(list.body, args);
  // With a lookup, the statement is built only after the lookup has run, because the body may
  // splice its columns.
  std::string statement = list.lookup.empty() ? BuildStatement(list, args) : std::string();
  std::string line;
  for (const LogLine& opening : list.log.opening) {
    line.assign(opening.text);
    if (!opening.argument.empty()) line += args.text(opening.argument);
    module.P_Gera_Log(line);
  }

  std::unique_ptr<transfer::List> result;
  {
    // This one query serves the lookup, the page constants and the main statement in turn, each
    // closed before the next opens.
    db::Query query(module.FDConnection());  // released on every path, errors included
    std::optional<ListArgs> extended;
    if (!list.lookup.empty()) {
      extended = WithLookup(query, list, args);
      statement = BuildStatement(list, *extended);
    }
    std::vector<std::pair<transfer::TextField, std::string>> constants;
    if (form == Form::Page && list.pageConstants) {
      query.Open(list.pageConstants->statement);
      for (const ColumnField& f : list.pageConstants->fields) {
        constants.emplace_back(f.field, query.rowCount() == 0 ? std::string() : query.row(0).Text(f.column));
      }
      query.Close();
    }
    query.Open(statement);
    for (std::string_view afterOpen : list.log.afterOpen) module.P_Gera_Log(afterOpen);
    // With no rows the result stays null and beforeRows is not called.
    if (query.rowCount() > 0) {
      result = std::make_unique<transfer::List>(list.listClass);
      if (list.beforeRows) list.beforeRows(module, args);
      if (form == Form::Count) {
        ReadCount(module, list, query, *result);
      } else {
        // Per-row work sees the arguments extended by the lookup when one ran.
        ReadRows(module, list, extended ? *extended : args, query, constants, *result);
      }
    }
  }
  // These closing lines are written only when nothing above threw.
  module.P_Gera_Log(list.log.closing);
  // With the default dashes of 28 this logs a line of 28 '-' characters.
  module.P_Gera_Log(std::string(static_cast<std::size_t>(list.log.dashes), '-'));
  return result;
}

}  // namespace lists
