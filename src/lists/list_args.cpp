/*
 * Maps vTipo to a list form and gathers a list call's input arguments: page bounds as integers and
 * every text argument by name, searched linearly, where the first match wins.
 */
#include "lists/list_args.h"

#include <stdexcept>

#include "rpc/call.h"

namespace lists {

Form FormOf(std::string_view vTipo) {
  if (vTipo == "T") return Form::Count;
  if (vTipo == "I") return Form::Page;
  return Form::All;
}

const std::string& ListArgs::text(std::string_view name) const {
  for (const auto& [argument, value] : texts) {
    if (argument == name) return value;
  }
  throw std::logic_error("list statement names an argument the method does not take: " + std::string(name));
}

bool ListArgs::has(std::string_view name) const {
  for (const auto& [argument, value] : texts) {
    if (argument == name) return true;
  }
  return false;
}

ListArgs ListArgs::FromCall(const rpc::Call& call) {
  ListArgs args;
  for (const rpc::ArgSpec& arg : call.method().args) {
    if (arg.out) continue;
    if (arg.name == "vInicio") {
      // vInicio and vFim are read as integers whatever their declared type; other arguments that
      // are not text are skipped.
      args.vInicio = call.Integer(arg.name);
    } else if (arg.name == "vFim") {
      args.vFim = call.Integer(arg.name);
    } else if (arg.type == rpc::ArgType::Text) {
      // vTipo also stays in texts, so fragments can splice it by name.
      if (arg.name == "vTipo") args.vTipo = call.Text(arg.name);
      args.texts.emplace_back(arg.name, call.Text(arg.name));
    }
  }
  return args;
}

}  // namespace lists
