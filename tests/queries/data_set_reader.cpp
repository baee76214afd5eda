/*
 * Parses RetornaSelect answer bodies of the form {"result":[{name:
 * {"FDBS":{"Manager":{"TableList":[table]}}}}]} into DataSet values made of named, typed columns
 * and rows of optional string cells. Each deviation from that form is recorded as a non-fatal
 * gtest failure, and reading goes on where it can. ReadDataSets checks the outer envelope and
 * hands each named entry to ReadFdbs, which reads the one table's ColumnList and RowList.
 * RetornaSelect sends a GET to a server from StartServer and keeps only the unnamed data set of a
 * 200 answer.
 */
#include "data_set_reader.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "queries/named_query.h"

namespace queriestest {
namespace {

// Copies GetStringLength bytes rather than stopping at the first NUL, so the whole text survives;
// the caller must pass a string value.
std::string Text(const rapidjson::Value& value) { return std::string(value.GetString(), value.GetStringLength()); }

DataSet ReadFdbs(const rapidjson::Value& storage) {
  DataSet set;
  if (!storage.IsObject() || !storage.HasMember("FDBS") || !storage["FDBS"].HasMember("Manager")) {
    ADD_FAILURE() << "a data set without FDBS.Manager";
    return set;
  }
  const rapidjson::Value& tables = storage["FDBS"]["Manager"]["TableList"];
  // A missing or wrong-sized table list leaves the set with no columns and no rows.
  if (!tables.IsArray() || tables.Size() != 1) {
    ADD_FAILURE() << "a data set holds one table";
    return set;
  }
  const rapidjson::Value& table = tables[0];
  // Column order fixes the index of each cell in every row.
  for (const rapidjson::Value& column : table["ColumnList"].GetArray()) {
    set.columns.push_back({Text(column["Name"]), Text(column["DataType"])});
  }
  std::size_t expectedId = 0;
  for (const rapidjson::Value& row : table["RowList"].GetArray()) {
    // RowIDs must run 0, 1, 2 in order; a mismatch is recorded but the row is still read.
    EXPECT_EQ(row["RowID"].GetUint64(), expectedId++);
    const rapidjson::Value& original = row["Original"];
    // Every cell starts as nullopt, so a column absent from "Original" reads as null.
    std::vector<std::optional<std::string>> values(set.columns.size());
    for (auto member = original.MemberBegin(); member != original.MemberEnd(); ++member) {
      const std::string name = Text(member->name);
      std::size_t i = 0;
      while (i < set.columns.size() && set.columns[i].name != name) ++i;
      if (i == set.columns.size()) {
        ADD_FAILURE() << "a value of no column: " << name;
        continue;
      }
      EXPECT_TRUE(member->value.IsString()) << name;
      // A non-string value is recorded as a failure and the cell stays null.
      if (member->value.IsString()) values[i] = Text(member->value);
    }
    set.rows.push_back(std::move(values));
  }
  return set;
}

}  // namespace

std::vector<std::string> DataSet::ColumnNames() const {
  std::vector<std::string> names;
  for (const DataSetColumn& column : columns) names.push_back(column.name);
  return names;
}

std::optional<std::string> DataSet::At(std::size_t row, const std::string& column) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // rows.at throws std::out_of_range for a row past the end.
    if (columns[i].name == column) return rows.at(row)[i];
  }
  ADD_FAILURE() << "no column " << column;
  return std::nullopt;
}

std::vector<std::string> DataSet::Column(const std::string& column) const {
  std::vector<std::string> values;
  // Both a null cell and an unknown column give "<null>"; an unknown column records one failure
  // per row.
  for (std::size_t row = 0; row < rows.size(); ++row) values.push_back(At(row, column).value_or("<null>"));
  return values;
}

std::map<std::string, DataSet> ReadDataSets(const std::string& body) {
  std::map<std::string, DataSet> sets;
  rapidjson::Document document;
  document.Parse(body.c_str(), body.size());
  if (document.HasParseError() || !document.IsObject() || !document.HasMember("result") ||
      !document["result"].IsArray() || document["result"].Size() != 1 || !document["result"][0].IsObject()) {
    // Any mismatch returns an empty map, and only the first 400 characters of the body go into the
    // message.
    ADD_FAILURE() << "not a data-set answer: " << body.substr(0, 400);
    return sets;
  }
  const rapidjson::Value& container = document["result"][0];
  for (auto member = container.MemberBegin(); member != container.MemberEnd(); ++member) {
    // A repeated name in the container would replace the earlier set in the map.
    sets[Text(member->name)] = ReadFdbs(member->value);
  }
  return sets;
}

std::unique_ptr<rpctest::TestServer> StartServer() {
  rpctest::TestServerOptions options;
  // Only the queries methods are registered on this server.
  options.registry = [](rpc::Registry& registry) { queries::RegisterQueriesMethods(registry); };
  return std::make_unique<rpctest::TestServer>(options);
}

Answer RetornaSelect(rpctest::HttpClient& client, const std::string& vTipo, const std::string& vWhere,
                     const std::string& vOperador, const std::string& vOutrasInformacoes,
                     const std::string& vOutrasInformacoes2, const std::string& vOutrasInformacoes3) {
  // The six arguments become path segments in this order; the header defaults each optional one to
  // "NULL".
  rpctest::HttpReply reply = client.Get(rpctest::RestPath(
      "RetornaSelect", {vTipo, vWhere, vOperador, vOutrasInformacoes, vOutrasInformacoes2, vOutrasInformacoes3}));
  Answer answer{reply.status, reply.body, {}};
  // A non-200 answer keeps its body with an empty data set, so tests can inspect the error text.
  if (reply.status != 200) return answer;
  std::map<std::string, DataSet> sets = ReadDataSets(reply.body);
  EXPECT_EQ(sets.size(), 1u) << reply.body.substr(0, 400);
  EXPECT_TRUE(sets.count("")) << "the data set has no name";
  // Without an unnamed set, dataSet stays empty after the failure is recorded.
  if (sets.count("")) answer.dataSet = std::move(sets[""]);
  return answer;
}

}  // namespace queriestest
