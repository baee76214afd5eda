#include "rpc/call.h"

namespace rpc {

Call::Call(const MethodSpec& method, std::vector<ArgValue> values) : method_(&method), values_(std::move(values)) {
  if (values_.size() != method.args.size()) throw std::logic_error("argument count differs from the signature");
}

const ArgValue& Call::at(std::size_t position) const {
  if (position >= values_.size()) throw std::logic_error(method_->name + ": no argument at this position");
  return values_[position];
}

template <class T>
static const T& expect(const ArgValue& value, const std::string& method) {
  if (const T* typed = std::get_if<T>(&value)) return *typed;
  throw std::logic_error(method + ": argument read with the wrong type");
}

const std::string& Call::text(std::size_t position) const { return expect<std::string>(at(position), method_->name); }
std::int32_t Call::integer(std::size_t position) const { return expect<std::int32_t>(at(position), method_->name); }
bool Call::boolean(std::size_t position) const { return expect<bool>(at(position), method_->name); }
const std::string& Call::json(std::size_t position) const { return expect<JsonText>(at(position), method_->name).text; }
bool Call::isNull(std::size_t position) const { return std::holds_alternative<std::monostate>(at(position)); }

void Call::setOut(std::size_t position, std::int64_t value) {
  at(position);
  values_[position] = value;
}

std::int64_t Call::out(std::size_t position) const { return expect<std::int64_t>(at(position), method_->name); }

}  // namespace rpc
