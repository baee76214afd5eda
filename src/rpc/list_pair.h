#pragma once
// Registers a list method GetListaX together with its JSON wrapper GetJSONListaX: both call the
// same body, convert the list with the given converter (JSON null for no list) and release it,
// also when the conversion fails.
#include <memory>
#include <string>

#include "rpc/registry.h"

namespace rpc {

template <class List, class GetList, class ToJson>
void addListPair(Registry& registry, const std::string& listName, GetList getList, ToJson toJson) {
  auto produce = [getList, toJson](TServerMethods1& module, Call& call) -> std::string {
    std::unique_ptr<List> list = getList(module, call);
    return toJson(list.get());
  };
  registry.add("GetLista" + listName,
               [produce](TServerMethods1& module, Call& call) { return Result::transferList(produce(module, call)); });
  registry.add("GetJSONLista" + listName,
               [produce](TServerMethods1& module, Call& call) { return Result::json(produce(module, call)); });
}

}  // namespace rpc
