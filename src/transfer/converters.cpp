/*
 * Defines the named converters: the list in each_converter.inc is expanded through macros that
 * turn each unit name into functions forwarding to the generic writer and reader with that unit's
 * list class.
 */
#include "transfer/converters.h"

#include <rapidjson/document.h>

namespace transfer {
namespace {

std::string listToJSON(const List* lista, ClassId listClass, Escape escape) {
  // A null list skips the check and goes to ToJSON; a list of another class throws logic_error
  // naming both classes.
  if (lista != nullptr && lista->listClass() != listClass)
    throw std::logic_error("a " + std::string(ClassDefOf(lista->listClass()).name) + " given where a " +
                           std::string(ClassDefOf(listClass).name) + " belongs");
  return ToJSON(lista, escape);
}

}  // namespace

// For example TRANSFER_TO_JSON(Logistica) defines LogisticaToJSON, checked against
// ClassId::TListaLogistica.
#define TRANSFER_TO_JSON(x) \
  std::string x##ToJSON(const List* lista, Escape escape) { return listToJSON(lista, ClassId::TLista##x, escape); }
#define TRANSFER_FROM_JSON(x)                                                                                   \
  std::unique_ptr<List> JSONTo##x(std::string_view json) { return ReadJSON(json, ClassId::TLista##x); }         \
  std::unique_ptr<List> JSONTo##x##InPlace(std::string& json) { return ReadJSONInPlace(json, ClassId::TLista##x); } \
  std::unique_ptr<List> JSONTo##x(const rapidjson::Value& json) { return ReadJSON(json, ClassId::TLista##x); }
#include "transfer/each_converter.inc"

}  // namespace transfer
