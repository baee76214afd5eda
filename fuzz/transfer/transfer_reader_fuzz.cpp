// Fuzzes the transfer JSON reader. The first byte picks the unit whose list is expected, the rest is
// the JSON text. Whatever the reader accepts must write, read back and write the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "transfer/json_reader.h"
#include "transfer/json_writer.h"
#include "transfer/schema.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto units = transfer::Units();
  const transfer::ClassId list = units[data[0] % units.size()].list;
  const std::string_view json(reinterpret_cast<const char*>(data + 1), size - 1);

  std::unique_ptr<transfer::List> read;
  try {
    read = transfer::ReadJSON(json, list);
  } catch (const transfer::ReadError&) {
    return 0;
  }
  for (transfer::Escape escape : {transfer::Escape::Utf8, transfer::Escape::Ascii}) {
    const std::string written = transfer::ToJSON(read.get(), escape);
    const auto again = transfer::ReadJSON(written, list);  // throws, and so fails, if unreadable
    if (transfer::ToJSON(again.get(), escape) != written) std::abort();
  }
  return 0;
}
