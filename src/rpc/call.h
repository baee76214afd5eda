#pragma once
// One call of a published method: its converted arguments, its out arguments and its result.
// A body reads each argument by its published name, typed as the catalogue declares it:
//   call.Text("vCd_Operador"), call.Integer("vInicio"), call.Boolean("Par_Antigo"),
//   call.Json("JSONPedido"), call.SetOut("vCodigoRetorno", code).
// Reading a name the method does not have, or with another type, is a programming error
// (std::logic_error).
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "rpc/catalogue.h"
#include "rpc/json_text.h"

namespace rpc {

// An error the caller caused (bad argument, unknown session...): answered like a method error.
class CallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A limit of the server was reached (database connections): answered 503, the caller may retry later.
class Unavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A JSON value kept as its UTF-8 text ("null" for the JSON null). A request's body is passed on as
// it was sent, not yet checked (checked false): Json() checks it when it is read, and a method that
// takes it (TakeJson) parses it itself with the same checks (transfer::ParsedJSON).
struct JsonText {
  std::string text;
  bool checked = true;
};

// Who checks a request body that is a method's one JSON input: the binding, before the method runs
// (the default), or the method itself, in the parse that reads it (an upload, uploads::Run), which
// refuses it with the same errors; the body is then passed on unchecked.
enum class JsonBodyCheck { kBeforeCall, kByMethod };

// Refuses JSON a caller sent that is not one well-formed value (kInvalid) or is nested beyond the
// limit (kTooDeep), with the error the caller gets for its request body; returns for kOk.
void ThrowUnlessValid(JsonParse parsed);
// The error of an input that holds a NUL character.
CallError HoldsNulError(std::string_view argName);

// A converted argument. std::monostate stands for null (an in-process object passed remotely).
using ArgValue = std::variant<std::monostate, std::string, std::int32_t, bool, JsonText, std::int64_t>;

// Receives the pieces of a produced JSON value in order; the pieces joined are the value.
using JsonSink = std::function<void(std::string_view piece)>;
// Writes a result's JSON value piece by piece, in the style the caller asked for. It runs after the
// body has returned, on the session's worker, while the transport sends what it writes; an exception
// means the value is broken (the transport then cuts the answer off instead of ending it).
using JsonProducer = std::function<void(JsonStyle style, const JsonSink& sink)>;

// What a method answers.
struct Result {
  ResultKind kind = ResultKind::None;
  bool flag = false;
  std::string data;       // text, JSON text or bytes, by kind
  JsonProducer producer;  // set: the JSON value is produced while it is sent, instead of data

  static Result None() { return {}; }
  static Result Text(std::string value) { return {ResultKind::Text, false, std::move(value)}; }
  static Result Boolean(bool value) { return {ResultKind::Boolean, value, {}}; }
  static Result Json(std::string jsonText) { return {ResultKind::Json, false, std::move(jsonText)}; }
  static Result TransferList(std::string jsonText) { return {ResultKind::TransferList, false, std::move(jsonText)}; }
  static Result Stream(std::string bytes) { return {ResultKind::Stream, false, std::move(bytes)}; }
  static Result DataSets(std::string jsonText) { return {ResultKind::DataSets, false, std::move(jsonText)}; }
  // A data-set container written as it is read (a large query answer is never held whole). Whatever
  // the producer holds (a cursor, a transaction) is released when the answer is complete, failed
  // or cut off, before the session's next call.
  static Result ProducedDataSets(JsonProducer producer) {
    return {ResultKind::DataSets, false, {}, std::move(producer)};
  }
};

class Call {
 public:
  // values holds one entry per argument of the method, out arguments included (initially 0).
  Call(const MethodSpec& method, std::vector<ArgValue> values);

  const MethodSpec& method() const { return *method_; }

  bool Has(std::string_view name) const;
  const std::string& Text(std::string_view name) const;
  std::int32_t Integer(std::string_view name) const;
  bool Boolean(std::string_view name) const;
  // "null" for a null JSON input. A request body is checked here (CallError when it is not valid).
  const std::string& Json(std::string_view name) const;
  // Hands the JSON input's text over, checked or not (an upload parses its list in place in the
  // request's own buffer, checking it in the same parse); Json(name) is empty afterwards.
  std::string TakeJson(std::string_view name);
  bool IsNull(std::string_view name) const;

  // Who sent the call, set by the transport before the body runs: the session's id and the client's
  // address (both empty for a call the server makes itself).
  struct Origin {
    std::string session;
    std::string address;
  };
  const Origin& origin() const { return origin_; }
  void SetOrigin(Origin origin) { origin_ = std::move(origin); }

  void SetOut(std::string_view name, std::int64_t value);
  std::int64_t Out(std::string_view name) const;

 private:
  std::size_t PositionOf(std::string_view name) const;
  template <class T>
  const T& Typed(std::string_view name) const;

  const MethodSpec* method_;
  std::vector<ArgValue> values_;
  Origin origin_;
};

}  // namespace rpc
