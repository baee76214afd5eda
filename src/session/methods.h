#pragma once
// Publishing a method body on the session module: the one way a domain puts a method on the wire.
// A body reads its arguments by their published names and answers a Result:
//
//   void RegisterUtilityMethods(rpc::Registry& registry) {
//     session::Publish(registry, "EchoString", [](session::TServerMethods1&, rpc::Call& call) {
//       return rpc::Result::Text(call.Text("Value"));
//     });
//   }
//
// A name that is not published, or one published twice, throws std::logic_error at start-up.
#include <functional>
#include <string_view>

#include "rpc/call.h"
#include "rpc/registry.h"
#include "rpc/settings.h"
#include "session/server_methods.h"

namespace session {

using MethodBody = std::function<rpc::Result(TServerMethods1& module, rpc::Call& call)>;

// Whether a method works on the database. Such a call waits in line for a connection of the server's
// pool (without holding a thread), and the connection is made (or checked after a rest, and made
// again when it was lost) before its body runs, so its log lines follow the connection's; a method
// that uses none never takes one.
enum class Database { kUsed, kNotUsed };

// bodyCheck: kByMethod for a body that parses its JSON input itself with the checks the binding would
// make (uploads::Publish); the binding then passes the request body on as sent.
void Publish(rpc::Registry& registry, std::string_view method, MethodBody body, Database database = Database::kUsed,
             rpc::JsonBodyCheck bodyCheck = rpc::JsonBodyCheck::kBeforeCall);

// Publishes a method that is a pure function of its arguments: it sees no module, database, file
// or log, so the transport answers it at once on its own thread, beside the session's queue.
void PublishPure(rpc::Registry& registry, std::string_view method, rpc::PureBody body);

// The pool of database connections a server's sessions share, as its settings say: at most
// maxDatabaseConnections less `reserved` (connections the process holds beside the sessions').
std::shared_ptr<db::ConnectionPool> MakeConnectionPool(const rpc::RpcSettings& settings, std::size_t reserved = 0);

// The factory the transport makes each new session's module with.
rpc::ModuleFactory MakeModuleFactory(ModuleEnvironment environment);

}  // namespace session
