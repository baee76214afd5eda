#pragma once
// The method bodies behind the catalogue. Each domain folder has a registration function
// (e.g. registerUtilityMethods) that the service start-up calls once, before the listeners start.
// A published method without a body answers an explicit "not yet available" error.
#include <functional>
#include <string_view>
#include <vector>

#include "rpc/call.h"

namespace rpc {

class TServerMethods1;

using MethodBody = std::function<Result(TServerMethods1& module, Call& call)>;

class Registry {
 public:
  Registry();

  // Registers the body of a published method; throws std::logic_error for a name that is not
  // published or that already has a body.
  void add(std::string_view method, MethodBody body);

  bool has(const MethodSpec& method) const;

  // Runs the body of the call's method on the module; throws CallError when it has none.
  Result invoke(TServerMethods1& module, Call& call) const;

 private:
  std::vector<MethodBody> bodies_;  // by catalogue index
};

}  // namespace rpc
