#include "lists/paged_list.h"

#include "db/query.h"
#include "db/sql_text.h"
#include "db/value.h"
#include "session/server_methods.h"

namespace lists {

namespace {

constexpr std::string_view kCountHead = " SELECT COUNT(*) QTD ";

void AppendFragments(const std::vector<Fragment>& fragments, const ListArgs& args, std::string& sql) {
  for (const Fragment& fragment : fragments) {
    switch (fragment.kind) {
      case Fragment::Kind::Sql:
        sql += fragment.text;
        break;
      case Fragment::Kind::QuotedArg:
        sql += db::QuotedStr(args.text(fragment.text));
        break;
      case Fragment::Kind::BareArg:
        sql += db::BareNumber(args.text(fragment.text));
        break;
    }
  }
}

struct BoundField {
  std::size_t column;
  transfer::TextField field;
};

std::vector<BoundField> Bind(const db::Query& query, const std::vector<ColumnField>& fields) {
  std::vector<BoundField> bound;
  bound.reserve(fields.size());
  for (const ColumnField& f : fields) bound.push_back({query.ColumnIndex(f.column), f.field});
  return bound;
}

void Fill(const db::Query& query, std::size_t row, const std::vector<BoundField>& bound, transfer::Record& element) {
  for (const BoundField& b : bound) {
    std::string& text = element.text(b.field);
    text.clear();
    db::AppendForDevice(query.at(row, b.column), text);
  }
}

}  // namespace

std::string KeyFilter(std::string_view column) { return " WHERE X." + std::string(column) + " IS NOT NULL) Z"; }

std::string BuildStatement(const PagedList& list, const ListArgs& args) {
  std::string sql;
  sql.reserve(2048);
  const Form form = list.paged ? args.form() : Form::All;
  if (list.paged) sql += form == Form::Count ? kCountHead : list.rowHead;
  AppendFragments(list.body, args, sql);
  if (!list.paged) return sql;
  sql += list.keyFilter;
  if (form == Form::Page) {
    sql += " WHERE LINHA BETWEEN ";
    sql += std::to_string(args.vInicio);
    sql += " AND ";
    sql += std::to_string(args.vFim);
  }
  return sql;
}

void FillRows(const db::Query& query, const std::vector<ColumnField>& fields,
              const std::function<transfer::Record&()>& newElement,
              const std::function<void(std::size_t row, transfer::Record&)>& perElement) {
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
  const std::size_t qtd = query.ColumnIndex("QTD");
  for (std::size_t row = 0; row < query.rowCount(); ++row) {
    std::string count = db::RenderForDevice(query.at(row, qtd));
    module.P_Gera_Log(std::string(list.log.countPrefix) + count);
    transfer::Record& element = result.Add();
    if (list.countField) element.Set(*list.countField, std::move(count));
  }
}

// The row forms: per row its log line, then the element with its fields, the page constants and
// the per-row work.
void ReadRows(session::TServerMethods1& module, const PagedList& list, const ListArgs& args, const db::Query& query,
              const std::vector<std::pair<transfer::TextField, std::string>>& constants, transfer::List& result) {
  const std::optional<std::size_t> nameColumn =
      list.log.nameColumn.empty() ? std::nullopt : std::optional(query.ColumnIndex(list.log.nameColumn));
  const std::vector<BoundField> bound = Bind(query, list.fields);
  std::string line;
  for (std::size_t row = 0; row < query.rowCount(); ++row) {
    if (list.log.rowLine) {
      line = list.log.rowLine(query, row);
    } else {
      line.assign(list.log.rowPrefix);
      if (nameColumn) db::AppendForDevice(query.at(row, *nameColumn), line);
    }
    module.P_Gera_Log(line);
    transfer::Record& element = result.Add();
    Fill(query, row, bound, element);
    for (const auto& [field, value] : constants) element.Set(field, value);
    if (list.perRow) {
      RowContext context{module, args, query, row, result, element};
      list.perRow(context);
    }
  }
}

}  // namespace

std::unique_ptr<transfer::List> RunList(session::TServerMethods1& module, const PagedList& list, const ListArgs& args) {
  const Form form = list.paged ? args.form() : Form::All;
  // Built before anything runs, so that an argument refused as a number stops the call at once.
  const std::string statement = BuildStatement(list, args);
  for (std::string_view line : list.log.opening) module.P_Gera_Log(line);

  std::unique_ptr<transfer::List> result;
  {
    db::Query query(module.FDConnection());  // released on every path, errors included
    std::vector<std::pair<transfer::TextField, std::string>> constants;
    if (form == Form::Page && list.pageConstants) {
      query.Open(list.pageConstants->statement);
      for (const ColumnField& f : list.pageConstants->fields) {
        constants.emplace_back(f.field, query.rowCount() == 0 ? std::string() : query.row(0).Text(f.column));
      }
      query.Close();
    }
    query.Open(statement);
    for (std::string_view line : list.log.afterOpen) module.P_Gera_Log(line);
    if (query.rowCount() > 0) {
      result = std::make_unique<transfer::List>(list.listClass);
      if (list.beforeRows) list.beforeRows(module, args);
      if (form == Form::Count) {
        ReadCount(module, list, query, *result);
      } else {
        ReadRows(module, list, args, query, constants, *result);
      }
    }
  }
  module.P_Gera_Log(list.log.closing);
  module.P_Gera_Log(std::string(static_cast<std::size_t>(list.log.dashes), '-'));
  return result;
}

}  // namespace lists
