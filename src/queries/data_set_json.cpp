// The data-set container in the data-access framework's JSON storage form, written row by row.
#include "queries/data_set_json.h"

#include <cstdio>
#include <set>

#include "text/base64.h"

namespace queries {
namespace {

// The framework's data type of a column, and the attributes that size it.
void AppendType(const db::Column& column, bool binary, std::string& out) {
  // Number and date columns get a fixed type whatever their size or binary flag; every other kind
  // falls through to the binary and size rules below.
  switch (column.kind) {
    case db::Value::Kind::kNumber:
      // Precision and Scale come straight from the column: a size of 10 with 2 decimal digits
      // gives "Precision":10,"Scale":2.
      out += ",\"DataType\":\"FmtBCD\",\"Precision\":" + std::to_string(column.size) +
             ",\"Scale\":" + std::to_string(column.decimalDigits);
      return;
    case db::Value::Kind::kDateTime:
      out += ",\"DataType\":\"DateTime\"";
      return;
    default:
      break;
  }
  // Binary is tested before any size, so a binary column of any reported size becomes Blob.
  if (binary) {
    out += ",\"DataType\":\"Blob\"";
  } else if (column.IsLongText() || column.size == 0 || column.size > 32767) {
    // The driver's long text types have no bound whatever size it reports (8190 for PostgreSQL's text).
    out += ",\"DataType\":\"WideMemo\"";
  } else {
    // Only sizes from 1 to 32767 reach here, so a column of size 60 becomes "WideString" with
    // "Size":60.
    out += ",\"DataType\":\"WideString\",\"Size\":" + std::to_string(column.size);
  }
}

// Column names as the framework makes them unique: a repeated name gets "_1", "_2"...
std::vector<std::string> UniqueNames(const std::vector<db::Column>& columns) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const db::Column& column : columns) {
    std::string name = column.name;
    // A suffixed name is itself checked against the taken set: columns A, A, A_1 become A, A_1,
    // A_1_1.
    for (int n = 1; taken.count(name); ++n) name = column.name + "_" + std::to_string(n);
    taken.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

void AppendDateTime(const db::DateTime& dt, std::string& out) {
  char text[32];
  // Each field is zero-padded to a fixed width (year 4, the rest 2), so the quoted text is 17
  // characters and fits the 32-byte buffer.
  std::snprintf(text, sizeof text, "\"%04d%02d%02dT%02d%02d%02d\"", dt.year, dt.month, dt.day, dt.hour, dt.minute,
                dt.second);
  out += text;
}

}  // namespace

DataSetJson::DataSetJson(const std::vector<db::Column>& columns, rpc::JsonStyle style) : style_(style) {
  const std::vector<std::string> names = UniqueNames(columns);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const db::Column& column = columns[i];
    const bool binary = column.IsBinary();
    // A comma goes before every column object except the first.
    if (i) columnList_.push_back(',');
    columnList_ += "{\"class\":\"Column\",\"Name\":";
    // Name is the made-unique name, while SourceName and OriginColName keep the name the driver
    // reported.
    rpc::AppendJsonString(columnList_, names[i], style_);
    columnList_ += ",\"SourceName\":";
    rpc::AppendJsonString(columnList_, column.name, style_);
    // SourceID counts from 1, in column order.
    columnList_ += ",\"SourceID\":" + std::to_string(i + 1);
    AppendType(column, binary, columnList_);
    columnList_ += ",\"Searchable\":true,\"AllowNull\":";
    columnList_ += column.nullable ? "true" : "false";
    columnList_ += ",\"Base\":true,\"OInUpdate\":true,\"OInWhere\":true,\"OriginColName\":";
    rpc::AppendJsonString(columnList_, column.name, style_);
    columnList_ += "}";
    // The quoted key is built once here so that each row only copies it.
    Field field{{}, column.kind, binary};
    rpc::AppendJsonString(field.key, names[i], style_);
    field.key.push_back(':');
    fields_.push_back(std::move(field));
  }
}

// The returned text leaves RowList and every enclosing object open; rows and then Tail must follow
// it.
std::string DataSetJson::Head() const {
  return "{\"\":{\"FDBS\":{\"Version\":15,\"Manager\":{\"UpdatesRegistry\":true,\"TableList\":[{\"class\":\"Table\","
         "\"Name\":\"QSQL\",\"SourceName\":\"QSQL\",\"TabID\":0,\"EnforceConstraints\":false,\"MinimumCapacity\":50,"
         "\"ColumnList\":[" +
         columnList_ + "],\"ConstraintList\":[],\"ViewList\":[],\"RowList\":[";
}

void DataSetJson::AppendRow(const std::vector<db::Value>& row, std::string& out) {
  // rows_ persists across calls, so only the first row goes without a leading comma; RowIDs start
  // at 0.
  if (rows_) out.push_back(',');
  out += "{\"RowID\":" + std::to_string(rows_++) + ",\"Original\":{";
  bool first = true;
  // Stops at the shorter of fields_ and row: extra values are dropped and missing ones are left
  // out like nulls.
  for (std::size_t i = 0; i < fields_.size() && i < row.size(); ++i) {
    const db::Value& value = row[i];
    // Null values write no key at all, so first, not i, decides whether a comma is needed.
    if (value.isNull()) continue;
    if (!first) out.push_back(',');
    first = false;
    out += fields_[i].key;
    switch (value.kind()) {
      case db::Value::Kind::kNumber:
        // The number's text is put between quotes without escaping.
        out.push_back('"');
        out += value.number();
        out.push_back('"');
        break;
      case db::Value::Kind::kDateTime:
        AppendDateTime(value.datetime(), out);
        break;
      default:
        // Text-kind values of a binary column are Base64 encoded; others go through the shared
        // JSON string writer.
        if (fields_[i].binary) {
          out.push_back('"');
          out += text::Base64Encode(value.text());
          out.push_back('"');
        } else {
          rpc::AppendJsonString(out, value.text(), style_);
        }
    }
  }
  // Closes "Original" and then the row object.
  out += "}}";
}

// Closes RowList, the table object and TableList, adds the empty RelationList and UpdatesJournal,
// then closes Manager, FDBS and the outer objects.
std::string DataSetJson::Tail() { return "]}],\"RelationList\":[],\"UpdatesJournal\":{\"Changes\":[]}}}}}"; }

}  // namespace queries
