/*
 * Turns list descriptions and list bodies into the published pair GetListaX and GetJSONListaX.
 * Every overload ends in PublishListPair. There, one lambda, copied into both methods, reads
 * ListArgs from the call, runs the body and writes the list as JSON. Each method then wraps that
 * JSON as its own result kind.
 */
#include "lists/list_methods.h"

#include <stdexcept>

#include "rpc/call.h"
#include "session/methods.h"
#include "transfer/json_writer.h"
#include "transfer/schema.h"

namespace lists {

// Strips "TLista" from the class name, so TListaCliente gives "Cliente"; any other class name
// throws std::logic_error at registration.
std::string ListMethodSuffix(transfer::ClassId listClass) {
  constexpr std::string_view kPrefix = "TLista";
  const std::string_view name = transfer::ClassDefOf(listClass).name;
  if (!name.starts_with(kPrefix)) throw std::logic_error("not a list class: " + std::string(name));
  return std::string(name.substr(kPrefix.size()));
}

void PublishListPair(rpc::Registry& registry, transfer::ClassId listClass, ListBody body) {
  PublishListPair(registry, ListMethodSuffix(listClass), std::move(body));
}

void PublishListPair(rpc::Registry& registry, std::string_view name, ListBody body) {
  auto answer = [body = std::move(body)](session::TServerMethods1& module, rpc::Call& call) {
    // The unique_ptr frees the list when the lambda returns, and also when ToJSON throws.
    const std::unique_ptr<transfer::List> rows = body(module, ListArgs::FromCall(call));
    return transfer::ToJSON(rows.get());
  };
  const std::string suffix(name);
  session::Publish(registry, "GetLista" + suffix, [answer](session::TServerMethods1& module, rpc::Call& call) {
    return rpc::Result::TransferList(answer(module, call));
  });
  session::Publish(registry, "GetJSONLista" + suffix, [answer](session::TServerMethods1& module, rpc::Call& call) {
    return rpc::Result::Json(answer(module, call));
  });
}

void PublishChosenList(rpc::Registry& registry, transfer::ClassId listClass, ChooseList choose) {
  PublishChosenList(registry, ListMethodSuffix(listClass), listClass, std::move(choose));
}

void PublishChosenList(rpc::Registry& registry, std::string_view name, transfer::ClassId listClass, ChooseList choose) {
  PublishListPair(registry, name,
                  [listClass, choose = std::move(choose)](session::TServerMethods1& module, const ListArgs& args) {
                    const PagedList& list = choose(args);
                    // Refuses a chooser that returns a description of a class other than the one
                    // the pair was published for.
                    if (list.listClass != listClass) throw std::logic_error("list description of another class chosen");
                    return RunList(module, list, args);
                  });
}

namespace {

std::string NameOf(const PagedList& list) {
  return list.name.empty() ? ListMethodSuffix(list.listClass) : std::string(list.name);
}

}  // namespace

void PublishList(rpc::Registry& registry, const PagedList& list) {
  // Captures the description by reference, so it must outlive the registry.
  PublishChosenList(registry, NameOf(list), list.listClass,
                    [&list](const ListArgs&) -> const PagedList& { return list; });
}

void PublishList(rpc::Registry& registry, std::shared_ptr<const PagedList> list) {
  // The class and name are read before the pointer is moved into the lambda, which leaves list
  // empty.
  const transfer::ClassId listClass = list->listClass;
  const std::string name = NameOf(*list);
  PublishChosenList(registry, name, listClass,
                    [list = std::move(list)](const ListArgs&) -> const PagedList& { return *list; });
}

}  // namespace lists
