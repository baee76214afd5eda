#pragma once
// One call of a published method: its converted arguments, its out arguments and its result.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "rpc/catalogue.h"

namespace rpc {

// An error the caller caused (bad argument, unknown session...): answered like a method error.
class CallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A JSON value kept as its UTF-8 text ("null" for the JSON null).
struct JsonText {
  std::string text;
};

// A converted argument. std::monostate stands for null (an in-process object passed remotely).
using ArgValue = std::variant<std::monostate, std::string, std::int32_t, bool, JsonText, std::int64_t>;

// What a method answers.
struct Result {
  ResultKind kind = ResultKind::None;
  bool flag = false;
  std::string data;  // text, JSON text or bytes, by kind

  static Result none() { return {}; }
  static Result text(std::string value) { return {ResultKind::Text, false, std::move(value)}; }
  static Result boolean(bool value) { return {ResultKind::Boolean, value, {}}; }
  static Result json(std::string jsonText) { return {ResultKind::Json, false, std::move(jsonText)}; }
  static Result transferList(std::string jsonText) { return {ResultKind::TransferList, false, std::move(jsonText)}; }
  static Result stream(std::string bytes) { return {ResultKind::Stream, false, std::move(bytes)}; }
  static Result dataSets(std::string jsonText) { return {ResultKind::DataSets, false, std::move(jsonText)}; }
};

class Call {
 public:
  // values holds one entry per argument of the method, out arguments included (initially 0).
  Call(const MethodSpec& method, std::vector<ArgValue> values);

  const MethodSpec& method() const { return *method_; }

  // Typed access by the argument's position in the method's signature.
  const std::string& text(std::size_t position) const;
  std::int32_t integer(std::size_t position) const;
  bool boolean(std::size_t position) const;
  const std::string& json(std::size_t position) const;  // "null" for a null JSON input
  bool isNull(std::size_t position) const;

  void setOut(std::size_t position, std::int64_t value);
  std::int64_t out(std::size_t position) const;

 private:
  const ArgValue& at(std::size_t position) const;

  const MethodSpec* method_;
  std::vector<ArgValue> values_;
};

}  // namespace rpc
