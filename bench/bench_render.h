#pragma once
// What the direct side of a list benchmark does with the rows it fetched: every value of every row
// rendered as the device text, as the list's elements hold them.
#include <cstddef>
#include <string>

#include "db/query.h"
#include "db/value.h"

namespace bench {

// The bytes of device text the query's rows make.
inline std::size_t RenderRows(const db::Query& query) {
  std::size_t bytes = 0;
  std::string text;
  for (std::size_t row = 0; row < query.rowCount(); ++row) {
    for (std::size_t column = 0; column < query.columnCount(); ++column) {
      text.clear();
      db::AppendForDevice(query.at(row, column), text);
      bytes += text.size();
    }
  }
  return bytes;
}

}  // namespace bench
