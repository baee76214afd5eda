#pragma once
// The method bodies behind the catalogue. Each domain registers its bodies once, before the
// listeners start (through session::Publish or lists::PublishList); a published method without a
// body answers an explicit "not yet available" error, and start-up reports which ones have none.
#include <functional>
#include <string_view>
#include <vector>

#include "rpc/call.h"
#include "rpc/session_module.h"

namespace rpc {

using MethodBody = std::function<Result(SessionModule& module, Call& call)>;
// A pure function of the call's arguments: no session module, no database, no files.
using PureBody = std::function<Result(Call& call)>;

// Whether a body needs its module to admit the call first (SessionModule::Admit).
enum class Admission { kNone, kWaitForModule };

class Registry {
 public:
  Registry();

  // Registers the body of a published method; throws std::logic_error for a name that is not
  // published (exactly as the catalogue spells it) or that already has a body.
  void Add(std::string_view method, MethodBody body, Admission admission = Admission::kNone,
           JsonBodyCheck bodyCheck = JsonBodyCheck::kBeforeCall);
  // Registers a pure body. It runs at once on the transport's thread that read the call, beside
  // the session's queued calls rather than after them, which spares the two thread hand-offs of
  // the queue.
  void AddPure(std::string_view method, PureBody body);

  bool Has(const MethodSpec& method) const;
  bool IsPure(const MethodSpec& method) const;
  bool WaitsForModule(const MethodSpec& method) const;
  JsonBodyCheck BodyCheckOf(const MethodSpec& method) const;

  // The published methods that have no body, in publication order.
  std::vector<const MethodSpec*> MethodsWithoutBody() const;

  // Runs the body of the call's method on the module; throws CallError when it has none.
  Result Invoke(SessionModule& module, Call& call) const;
  // Runs a pure body (IsPure), needing no module.
  Result InvokePure(Call& call) const;

 private:
  std::size_t FreeSlot(std::string_view method) const;

  std::vector<MethodBody> bodies_;  // by catalogue index
  std::vector<PureBody> pureBodies_;
  std::vector<bool> waitsForModule_;
  std::vector<bool> checksOwnBody_;
};

}  // namespace rpc
