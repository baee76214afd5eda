#include "rpc/registry.h"

#include <stdexcept>

namespace rpc {

Registry::Registry() : bodies_(Catalogue().size()) {}

void Registry::Add(std::string_view method, MethodBody body) {
  const MethodSpec* published = FindMethod(method);
  if (published == nullptr || published->name != method) {
    throw std::logic_error("not a published method: " + std::string(method));
  }
  MethodBody& slot = bodies_[MethodIndex(*published)];
  if (slot) throw std::logic_error("method registered twice: " + published->name);
  slot = std::move(body);
}

bool Registry::Has(const MethodSpec& method) const { return static_cast<bool>(bodies_[MethodIndex(method)]); }

std::vector<const MethodSpec*> Registry::MethodsWithoutBody() const {
  std::vector<const MethodSpec*> missing;
  for (const MethodSpec& method : Catalogue()) {
    if (!Has(method)) missing.push_back(&method);
  }
  return missing;
}

Result Registry::Invoke(SessionModule& module, Call& call) const {
  const MethodBody& body = bodies_[MethodIndex(call.method())];
  if (!body) throw CallError("O método " + call.method().name + " ainda não está disponível neste servidor.");
  return body(module, call);
}

}  // namespace rpc
