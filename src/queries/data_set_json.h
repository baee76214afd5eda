#pragma once
// The data-set container RetornaSelect answers, in the data-access framework's JSON storage form,
// written piece by piece: the head (manager, table, columns) once the columns are known, then one
// row at a time, then the tail. docs/queries.md shows the whole form with an example.
//
//   {"":{"FDBS":{"Version":15,"Manager":{"UpdatesRegistry":true,"TableList":[{"class":"Table",
//     "Name":"QSQL","SourceName":"QSQL","TabID":0,"EnforceConstraints":false,"MinimumCapacity":50,
//     "ColumnList":[{"class":"Column","Name":"CD_PRODUTO","SourceName":"CD_PRODUTO","SourceID":1,
//       "DataType":"WideString","Size":60,"Searchable":true,"AllowNull":true,"Base":true,
//       "OInUpdate":true,"OInWhere":true,"OriginColName":"CD_PRODUTO","SourceSize":60}, ...],
//     "ConstraintList":[],"ViewList":[],
//     "RowList":[{"RowID":0,"Original":{"CD_PRODUTO":"P1","VL_VENDA":"12.5"}}, ...]}],
//     "RelationList":[],"UpdatesJournal":{"Changes":[]}}}}}
//
// Values: text as JSON strings; numbers as JSON strings holding the exact plain decimal with a
// point; dates as "YYYYMMDDTHHMMSS"; binary values Base64; nulls are absent from "Original".
#include <cstdint>
#include <string>
#include <vector>

#include "db/query.h"
#include "db/value.h"
#include "rpc/json_text.h"

namespace queries {

class DataSetJson {
 public:
  DataSetJson(const std::vector<db::Column>& columns, rpc::JsonStyle style);

  // `{"":{"FDBS":{...,"RowList":[`
  std::string Head() const;
  // Appends one row (values in column order) to out, with the separator it needs.
  void AppendRow(const std::vector<db::Value>& row, std::string& out);
  // `]}],...}}}`
  static std::string Tail();

 private:
  struct Field {
    std::string key;  // `"NAME":`
    db::Value::Kind kind;
    bool binary = false;
  };
  std::string columnList_;
  std::vector<Field> fields_;
  rpc::JsonStyle style_;
  std::uint64_t rows_ = 0;
};

}  // namespace queries
