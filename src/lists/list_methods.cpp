#include "lists/list_methods.h"

#include "rpc/call.h"
#include "rpc/list_pair.h"
#include "rpc/registry.h"

namespace lists {

void addChosenList(rpc::Registry& registry, const std::string& name, ChooseList choose, ListToJson toJson) {
  rpc::addListPair<transfer::List>(
      registry, name,
      [choose = std::move(choose)](rpc::TServerMethods1& module, rpc::Call& call) {
        const ListArgs args = ListArgs::FromCall(call);
        return RunList(module, choose(args), args);
      },
      std::move(toJson));
}

void addPagedList(rpc::Registry& registry, const std::string& name, const PagedList& list, ListToJson toJson) {
  addChosenList(registry, name, [&list](const ListArgs&) -> const PagedList& { return list; }, std::move(toJson));
}

void addPagedList(rpc::Registry& registry, const std::string& name, std::shared_ptr<const PagedList> list,
                  ListToJson toJson) {
  addChosenList(registry, name, [list = std::move(list)](const ListArgs&) -> const PagedList& { return *list; },
                std::move(toJson));
}

}  // namespace lists
