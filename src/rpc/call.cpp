#include "rpc/call.h"

namespace rpc {

Call::Call(const MethodSpec& method, std::vector<ArgValue> values) : method_(&method), values_(std::move(values)) {
  if (values_.size() != method.args.size()) throw std::logic_error("argument count differs from the signature");
}

bool Call::Has(std::string_view name) const {
  for (const ArgSpec& arg : method_->args) {
    if (arg.name == name) return true;
  }
  return false;
}

std::size_t Call::PositionOf(std::string_view name) const {
  for (std::size_t i = 0; i < method_->args.size(); ++i) {
    if (method_->args[i].name == name) return i;
  }
  throw std::logic_error(method_->name + " has no argument " + std::string(name));
}

template <class T>
const T& Call::Typed(std::string_view name) const {
  if (const T* typed = std::get_if<T>(&values_[PositionOf(name)])) return *typed;
  throw std::logic_error(method_->name + ": argument " + std::string(name) + " read with the wrong type");
}

const std::string& Call::Text(std::string_view name) const { return Typed<std::string>(name); }
std::int32_t Call::Integer(std::string_view name) const { return Typed<std::int32_t>(name); }
bool Call::Boolean(std::string_view name) const { return Typed<bool>(name); }
const std::string& Call::Json(std::string_view name) const { return Typed<JsonText>(name).text; }
bool Call::IsNull(std::string_view name) const {
  return std::holds_alternative<std::monostate>(values_[PositionOf(name)]);
}

void Call::SetOut(std::string_view name, std::int64_t value) {
  const std::size_t position = PositionOf(name);
  if (!method_->args[position].out)
    throw std::logic_error(method_->name + ": " + std::string(name) + " is not an out argument");
  values_[position] = value;
}

std::int64_t Call::Out(std::string_view name) const { return Typed<std::int64_t>(name); }

}  // namespace rpc
