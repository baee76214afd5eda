#pragma once
// Publishes a list definition as its remote pair GetListaX / GetJSONListaX: the arguments are read
// from the call by their published names, the frame runs the list, and the converter gives its JSON
// (null for no list).
#include <functional>
#include <memory>
#include <string>

#include "lists/paged_list.h"

namespace rpc {
class Registry;
}

namespace lists {

using ListToJson = std::function<std::string(const transfer::List*)>;

// A list whose definition is fixed; `list` must outlive the registry (a function-local static).
void addPagedList(rpc::Registry& registry, const std::string& name, const PagedList& list, ListToJson toJson);
// A list whose definition is made at registration (e.g. from settings); the methods keep it.
void addPagedList(rpc::Registry& registry, const std::string& name, std::shared_ptr<const PagedList> list,
                  ListToJson toJson);
// A list whose definition is chosen by the call's arguments.
using ChooseList = std::function<const PagedList&(const ListArgs&)>;
void addChosenList(rpc::Registry& registry, const std::string& name, ChooseList choose, ListToJson toJson);

}  // namespace lists
