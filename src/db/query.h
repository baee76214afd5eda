#pragma once
// db::Query: one statement whose result is fetched completely when it is opened (FireDAC's fetch
// mode "all rows at once"). Column names are upper case whatever the driver returns and
// are looked up case-insensitively. Named parameters (":COD") are bound by name, case-insensitively;
// one name may occur several times.
//
//   db::Query q(conn);
//   q.Open("SELECT CD_OPERADOR, NO_OPERADOR FROM OPERADOR WHERE CD_OPERADOR = :COD",
//          {{"COD", db::Value::Text("12")}});
//   for (const db::Row& row : q) log(row.Text("NO_OPERADOR"));
//
// Under the PostgreSQL dialect the statement is translated (Sql::kOracle, the default) before the
// parameters are replaced; an empty text parameter is sent as null, as Oracle does.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/value.h"

namespace db {

// Named parameter values for Query::Open / Execute.
class Params {
 public:
  Params() = default;
  Params(std::initializer_list<std::pair<std::string, Value>> values);
  Params& Set(std::string_view name, Value v);     // replaces a value of the same name
  const Value* Find(std::string_view name) const;  // case-insensitive; nullptr when absent
  bool empty() const { return values_.empty(); }

 private:
  std::vector<std::pair<std::string, Value>> values_;  // names upper case
};

// Description of one result column.
struct Column {
  std::string name;        // upper case
  int sqlType = 0;         // ODBC SQL type (SQL_VARCHAR, SQL_NUMERIC, SQL_TYPE_TIMESTAMP, ...)
  std::uint64_t size = 0;  // column size as described by the driver
  int decimalDigits = 0;   // scale of numbers, fraction digits of timestamps
  bool nullable = true;
  Value::Kind kind = Value::Kind::kText;  // the kind its non-null values have

  bool IsBinary() const;    // raw bytes (BLOB, bytea, RAW), which arrive as kText values
  bool IsLongText() const;  // text the driver gives as long varchar (CLOB, LONG, PostgreSQL's text)
};

class Query;

// One row of an open query (a view; valid while the query stays open).
class Row {
 public:
  Row(const Query* q, std::size_t index) : q_(q), index_(index) {}
  std::size_t index() const { return index_; }
  const Value& operator[](std::size_t column) const;
  const Value& operator[](std::string_view columnName) const;  // throws when unknown
  // RenderForDevice of the named column ("Field X not found" error when unknown).
  std::string Text(std::string_view columnName) const;

 private:
  const Query* q_;
  std::size_t index_;
};

class Query {
 public:
  explicit Query(Connection& connection) : conn_(&connection) {}

  // Runs sql and fetches all its rows. A statement without a result set gives no columns and no
  // rows. Throws db::Error (nothing is kept open then).
  void Open(std::string_view sql, const Params& params = {}, Sql mode = Sql::kOracle);
  // Runs a statement that returns no rows; returns the affected row count (-1 unknown).
  std::int64_t Execute(std::string_view sql, const Params& params = {}, Sql mode = Sql::kOracle);
  // Forgets the result. Harmless when closed.
  void Close();

  bool active() const { return active_; }
  std::size_t rowCount() const { return columns_.empty() ? 0 : cells_.size() / columns_.size(); }
  std::size_t columnCount() const { return columns_.size(); }
  const std::vector<Column>& columns() const { return columns_; }
  // Index of a column by name, case-insensitively.
  std::optional<std::size_t> FindColumn(std::string_view name) const;
  std::size_t ColumnIndex(std::string_view name) const;  // throws db::Error "Field 'X' not found"

  const Value& at(std::size_t row, std::size_t column) const { return cells_[row * columns_.size() + column]; }
  const Value& at(std::size_t row, std::string_view column) const { return at(row, ColumnIndex(column)); }
  Row row(std::size_t i) const { return Row(this, i); }
  // The first row's value of a column (FireDAC's FieldByName on a freshly opened query); throws
  // when the query has no rows.
  const Value& Field(std::string_view column) const;

  // The statement text last sent to the database (after translation and parameter replacement).
  const std::string& sentText() const { return sentText_; }

  class iterator {
   public:
    iterator(const Query* q, std::size_t i) : q_(q), i_(i) {}
    Row operator*() const { return Row(q_, i_); }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const iterator& o) const { return i_ != o.i_; }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    const Query* q_;
    std::size_t i_;
  };
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, rowCount()); }

 private:
  Connection* conn_;
  bool active_ = false;
  std::vector<Column> columns_;
  std::vector<Value> cells_;  // row-major
  std::string sentText_;
};

}  // namespace db
