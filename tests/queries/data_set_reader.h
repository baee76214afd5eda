#pragma once
// Reads a RetornaSelect answer back into columns and rows, and calls RetornaSelect over HTTP on a
// test server that publishes it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rpc_client.h"
#include "test_server.h"

namespace queriestest {

struct DataSetColumn {
  std::string name;
  std::string dataType;  // "WideString", "FmtBCD", "DateTime"...
};

// One data set: its columns and, per row, each column's value (nullopt: absent, i.e. null).
struct DataSet {
  std::vector<DataSetColumn> columns;
  std::vector<std::vector<std::optional<std::string>>> rows;

  std::vector<std::string> ColumnNames() const;
  // The value of a named column in a row; ADD_FAILURE and nullopt for an unknown column.
  std::optional<std::string> At(std::size_t row, const std::string& column) const;
  // Every row's value of a column ("<null>" for null).
  std::vector<std::string> Column(const std::string& column) const;
};

// Reads the data-set container of a {"result":[{...}]} body: every data set by name. Records a test
// failure (and returns what it could read) when the form is not the documented one.
std::map<std::string, DataSet> ReadDataSets(const std::string& body);

struct Answer {
  int status = 0;
  std::string body;
  DataSet dataSet;  // the unnamed data set of a 200 answer
};

// A test server publishing RetornaSelect.
std::unique_ptr<rpctest::TestServer> StartServer();

// GET RetornaSelect/<vTipo>/<vWhere>/<vOperador>/<o1>/<o2>/<o3>/; a 200 answer must hold exactly one
// data set, unnamed.
Answer RetornaSelect(rpctest::HttpClient& client, const std::string& vTipo, const std::string& vWhere = "NULL",
                     const std::string& vOperador = "NULL", const std::string& vOutrasInformacoes = "NULL",
                     const std::string& vOutrasInformacoes2 = "NULL", const std::string& vOutrasInformacoes3 = "NULL");

}  // namespace queriestest
