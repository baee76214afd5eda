#pragma once
// Publishes a list description as its remote pair GetListaX / GetJSONListaX, where X is the
// description's name, or TListaX its list class when it has none: the arguments are read from the call by their
// published names, the frame runs the list, and the list is answered in its JSON form (null for no list). Both methods
// run the same body; the list is released once answered, also when writing its JSON fails.
//
//   lists::PublishList(registry, ClienteList());
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "lists/paged_list.h"
#include "rpc/registry.h"

namespace lists {

// A list whose description is fixed; `list` must outlive the registry (a function-local static).
void PublishList(rpc::Registry& registry, const PagedList& list);
// A list whose description is made at registration (e.g. from settings); the methods keep it.
void PublishList(rpc::Registry& registry, std::shared_ptr<const PagedList> list);
// A list whose description is chosen by the call's arguments; every choice has class listClass.
using ChooseList = std::function<const PagedList&(const ListArgs&)>;
void PublishChosenList(rpc::Registry& registry, transfer::ClassId listClass, ChooseList choose);
// The same, published as GetLista<name> / GetJSONLista<name>.
void PublishChosenList(rpc::Registry& registry, std::string_view name, transfer::ClassId listClass, ChooseList choose);

// A list pair whose body is the domain's own: it gets the session and the call's arguments and gives
// the list (null for none); for lists that are more than one description run by the frame (a working
// table emptied or read around the frame).
using ListBody = std::function<std::unique_ptr<transfer::List>(session::TServerMethods1&, const ListArgs&)>;
void PublishListPair(rpc::Registry& registry, transfer::ClassId listClass, ListBody body);
// The same, published as GetLista<name> / GetJSONLista<name>.
void PublishListPair(rpc::Registry& registry, std::string_view name, ListBody body);

// "Cliente" for TListaCliente: the X of GetListaX.
std::string ListMethodSuffix(transfer::ClassId listClass);

}  // namespace lists
