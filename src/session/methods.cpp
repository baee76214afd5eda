#include "session/methods.h"

namespace session {

void Publish(rpc::Registry& registry, std::string_view method, MethodBody body) {
  registry.Add(method, [body = std::move(body)](rpc::SessionModule& module, rpc::Call& call) {
    // Every module the server makes is a TServerMethods1 (MakeModuleFactory).
    return body(static_cast<TServerMethods1&>(module), call);
  });
}

rpc::ModuleFactory MakeModuleFactory(ModuleEnvironment environment) {
  return [environment = std::move(environment)]() -> std::unique_ptr<rpc::SessionModule> {
    return std::make_unique<TServerMethods1>(environment);
  };
}

}  // namespace session
