/*
 * Wraps the domain's method bodies for the registry. Each call casts the module to
 * TServerMethods1, readies the database connection when the method uses one, and then runs the
 * body. It also builds the connection pool the sessions share and the factory that makes each
 * session's module.
 */
#include "session/methods.h"

namespace session {

void Publish(rpc::Registry& registry, std::string_view method, MethodBody body, Database database,
             rpc::JsonBodyCheck bodyCheck) {
  registry.Add(
      method,
      [body = std::move(body), database](rpc::SessionModule& module, rpc::Call& call) {
        // Every module the server makes is a TServerMethods1 (MakeModuleFactory).
        auto& serverMethods = static_cast<TServerMethods1&>(module);
        // FDConnection is called only for its effect: it takes a lease, then connects or pings,
        // before the body runs.
        if (database == Database::kUsed) serverMethods.FDConnection();
        return body(serverMethods, call);
      },
      database == Database::kUsed ? rpc::Admission::kWaitForModule : rpc::Admission::kNone, bodyCheck);
}

void PublishPure(rpc::Registry& registry, std::string_view method, rpc::PureBody body) {
  registry.AddPure(method, std::move(body));
}

std::shared_ptr<db::ConnectionPool> MakeConnectionPool(const rpc::RpcSettings& settings, std::size_t reserved) {
  // When reserved reaches the maximum, the pool still gets one connection. For example, 10 less 2
  // gives 8, but 2 less 2 gives 1.
  const std::size_t limit = settings.maxDatabaseConnections > reserved ? settings.maxDatabaseConnections - reserved : 1;
  return db::ConnectionPool::Make(
      {.maxConnections = limit, .idleClose = settings.databaseIdleTimeout, .maxWait = settings.databaseWaitTimeout});
}

rpc::ModuleFactory MakeModuleFactory(ModuleEnvironment environment) {
  // The environment is moved into the factory once. Each new module gets its own copy, because the
  // constructor takes it by value.
  return [environment = std::move(environment)]() -> std::unique_ptr<rpc::SessionModule> {
    return std::make_unique<TServerMethods1>(environment);
  };
}

}  // namespace session
