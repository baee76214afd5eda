// The named converters of the transfer units, and the whole public API of the transfer module.
//
// For each unit utX that a list method returns:
//     std::string XToJSON(const List* lista, Escape escape = Escape::Utf8);
//   the JSON text of a TListaX (see json_writer.h), or "null" when `lista` is null (no rows). The
//   caller keeps owning the list. Throws std::logic_error when `lista` is not a TListaX.
// For each unit utX that an upload carries:
//     std::unique_ptr<List> JSONToX(std::string_view json);
//     std::unique_ptr<List> JSONToX(const rapidjson::Value& json);
//     std::unique_ptr<List> JSONToXInPlace(std::string& json);
//   a new TListaX read from the JSON (see json_reader.h), owned by the caller; null for JSON null.
//   Throws ReadError when the JSON is not a TListaX in the envelope. The InPlace form parses in the
//   text's own buffer and overwrites it (an upload's request body, read once).
// utOrdemServico and utLogistica have both.
//
// Generic forms, for code that works from the class table (the RPC layer, tests):
//     ToJSON(list, escape) / WriteJSON(list, out, escape)   json_writer.h
//     ToValue(list, value, allocator)                        json_writer.h
//     ReadJSON(json, listClass)                              json_reader.h
//     units(), classes(), ClassDefOf(), ClassByType(), FieldIndex()   schema.h
// To embed a list's JSON in a larger RapidJSON document, write it with Writer::RawValue(text,
// length, rapidjson::kObjectType) (or kNullType for "null").
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <rapidjson/fwd.h>

#include "transfer/json_reader.h"
#include "transfer/json_writer.h"
#include "transfer/record.h"
#include "transfer/schema.h"

namespace transfer {

#define TRANSFER_TO_JSON(x) std::string x##ToJSON(const List* lista, Escape escape = Escape::Utf8);
#define TRANSFER_FROM_JSON(x)                                   \
  std::unique_ptr<List> JSONTo##x(std::string_view json);       \
  std::unique_ptr<List> JSONTo##x##InPlace(std::string& json); \
  std::unique_ptr<List> JSONTo##x(const rapidjson::Value& json);
#include "transfer/each_converter.inc"

}  // namespace transfer
