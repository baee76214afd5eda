/*
 * Keeps one slot per catalogue method in four parallel vectors indexed by MethodIndex. Add and
 * AddPure each fill a slot once, and the query methods read the slots. Invoke runs the pure body
 * when there is one, and otherwise the module body.
 */
#include "rpc/registry.h"

#include <stdexcept>

namespace rpc {

Registry::Registry()
    : bodies_(Catalogue().size()), pureBodies_(Catalogue().size()),
      waitsForModule_(Catalogue().size()),
      checksOwnBody_(Catalogue().size()) {}

std::size_t Registry::FreeSlot(std::string_view method) const {
  const MethodSpec* published = FindMethod(method);
  // The found method's name must equal the given text exactly, so a name that FindMethod resolves
  // to another spelling is refused.
  if (published == nullptr || published->name != method) {
    throw std::logic_error("not a published method: " + std::string(method));
  }
  const std::size_t index = MethodIndex(*published);
  // A slot that holds either kind of body counts as taken, so one method cannot get both a pure
  // body and a module body.
  if (bodies_[index] || pureBodies_[index]) throw std::logic_error("method registered twice: " + published->name);
  return index;
}

void Registry::Add(std::string_view method, MethodBody body, Admission admission, JsonBodyCheck bodyCheck) {
  const std::size_t index = FreeSlot(method);
  bodies_[index] = std::move(body);
  waitsForModule_[index] = admission == Admission::kWaitForModule;
  checksOwnBody_[index] = bodyCheck == JsonBodyCheck::kByMethod;
}

void Registry::AddPure(std::string_view method, PureBody body) { pureBodies_[FreeSlot(method)] = std::move(body); }

bool Registry::Has(const MethodSpec& method) const { return IsPure(method) || bodies_[MethodIndex(method)]; }

bool Registry::WaitsForModule(const MethodSpec& method) const { return waitsForModule_[MethodIndex(method)]; }

JsonBodyCheck Registry::BodyCheckOf(const MethodSpec& method) const {
  return checksOwnBody_[MethodIndex(method)] ? JsonBodyCheck::kByMethod : JsonBodyCheck::kBeforeCall;
}

bool Registry::IsPure(const MethodSpec& method) const { return static_cast<bool>(pureBodies_[MethodIndex(method)]); }

std::vector<const MethodSpec*> Registry::MethodsWithoutBody() const {
  std::vector<const MethodSpec*> missing;
  for (const MethodSpec& method : Catalogue()) {
    if (!Has(method)) missing.push_back(&method);
  }
  return missing;
}

Result Registry::Invoke(SessionModule& module, Call& call) const {
  // A pure body is looked for first and never touches module.
  if (IsPure(call.method())) return InvokePure(call);
  const MethodBody& body = bodies_[MethodIndex(call.method())];
  // A published method with no registered body reaches this point and raises a CallError that the
  // caller sees, instead of calling an empty function.
  if (!body) throw CallError("O método " + call.method().name + " ainda não está disponível neste servidor.");
  return body(module, call);
}

Result Registry::InvokePure(Call& call) const { return pureBodies_[MethodIndex(call.method())](call); }

}  // namespace rpc
