#include "rpc/call.h"

namespace rpc {

namespace {

// Whether valid JSON text holds a NUL character in a string. A NUL can only be written as the escape
// "\u0000", and a backslash only appears in a string, where it starts an escape.
bool JsonHoldsNul(std::string_view json) {
  for (std::size_t i = json.find('\\'); i != std::string_view::npos; i = json.find('\\', i + 2)) {
    if (json.substr(i + 1, 5) == "u0000") return true;
  }
  return false;
}

// A checked JSON input never holds a raw NUL byte (CheckCallerJson refuses one, and the JSON writer
// escapes one): only the escape is looked for. A body not yet checked is looked at when it is.
bool HoldsNul(const ArgValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return text->find('\0') != std::string::npos;
  if (const auto* json = std::get_if<JsonText>(&value)) return json->checked && JsonHoldsNul(json->text);
  return false;
}

}  // namespace

void ThrowUnlessValid(JsonParse parsed) {
  switch (parsed) {
    case JsonParse::kOk:
      return;
    case JsonParse::kTooDeep:
      throw CallError(TooDeepMessage());
    case JsonParse::kInvalid:
      break;
  }
  throw CallError("O corpo da requisição não é um JSON válido.");
}

CallError HoldsNulError(std::string_view argName) {
  return CallError("Parâmetro " + std::string(argName) + " inválido: contém o caractere nulo (\\0), que não é aceito.");
}

Call::Call(const MethodSpec& method, std::vector<ArgValue> values) : method_(&method), values_(std::move(values)) {
  if (values_.size() != method.args.size()) throw std::logic_error("argument count differs from the signature");
  // A NUL ends a text at the C interfaces below (file paths, the database driver): what ran would not
  // be what was sent. Refused before the method runs.
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (HoldsNul(values_[i])) throw HoldsNulError(method.args[i].name);
  }
}

bool Call::Has(std::string_view name) const {
  for (const ArgSpec& arg : method_->args) {
    if (arg.name == name) return true;
  }
  return false;
}

std::size_t Call::PositionOf(std::string_view name) const {
  for (std::size_t i = 0; i < method_->args.size(); ++i) {
    if (method_->args[i].name == name) return i;
  }
  throw std::logic_error(method_->name + " has no argument " + std::string(name));
}

template <class T>
const T& Call::Typed(std::string_view name) const {
  if (const T* typed = std::get_if<T>(&values_[PositionOf(name)])) return *typed;
  throw std::logic_error(method_->name + ": argument " + std::string(name) + " read with the wrong type");
}

const std::string& Call::Text(std::string_view name) const { return Typed<std::string>(name); }
std::int32_t Call::Integer(std::string_view name) const { return Typed<std::int32_t>(name); }
bool Call::Boolean(std::string_view name) const { return Typed<bool>(name); }
const std::string& Call::Json(std::string_view name) const {
  const JsonText& json = Typed<JsonText>(name);
  if (!json.checked) {
    ThrowUnlessValid(CheckCallerJson(json.text));
    if (JsonHoldsNul(json.text)) throw HoldsNulError(name);
  }
  return json.text;
}
std::string Call::TakeJson(std::string_view name) {
  if (auto* json = std::get_if<JsonText>(&values_[PositionOf(name)])) return std::move(json->text);
  throw std::logic_error(method_->name + ": argument " + std::string(name) + " read with the wrong type");
}
bool Call::IsNull(std::string_view name) const {
  return std::holds_alternative<std::monostate>(values_[PositionOf(name)]);
}

void Call::SetOut(std::string_view name, std::int64_t value) {
  const std::size_t position = PositionOf(name);
  if (!method_->args[position].out)
    throw std::logic_error(method_->name + ": " + std::string(name) + " is not an out argument");
  values_[position] = value;
}

std::int64_t Call::Out(std::string_view name) const { return Typed<std::int64_t>(name); }

}  // namespace rpc
