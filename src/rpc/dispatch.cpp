/*
 * Turns a remote request into a Call, and a method's answer back into JSON. BindHttpCall takes
 * inputs from path segments and, for JSON inputs, from the request body; BindJsonCall takes them
 * from a positional params array. Both convert each value by its ArgType, and Assemble places the
 * values in declared order with out arguments at 0. After the body has run, EncodeResult writes
 * {"result":[out values..., result]}, while EncodeResultHead writes only the opening part for a
 * result produced as it is sent. Bad inputs and wrong counts raise CallError carrying the text the
 * caller receives.
 */
#include "rpc/dispatch.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <limits>

#include "text/ascii.h"
#include "text/utf8.h"

namespace rpc {
namespace {

// The values written here come from ParseCallerJson, so the writer's recursion is bounded by the
// nesting limit.
std::string JsonToText(const rapidjson::Value& value) {
  // Writes compact JSON, so the caller's spacing is dropped: { "a" : 1 } becomes {"a":1}.
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

// The offending value is quoted after the message, cut to its first 64 bytes, and left out when
// empty.
CallError BadInput(const ArgSpec& arg, std::string_view what, std::string_view shown) {
  std::string message = "Parâmetro " + arg.name + " inválido: ";
  message += what;
  if (!shown.empty()) message += " (\"" + std::string(shown.substr(0, 64)) + "\")";
  return CallError(message);
}

// The whole text must be a decimal int32. from_chars accepts a leading '-' but no '+' or spaces.
// "12x" stops at x and "2147483648" is out of range, so both are refused.
std::int32_t ParseInteger(const ArgSpec& arg, std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) throw BadInput(arg, "esperado um número inteiro", text);
  return value;
}

bool ParseBoolean(const ArgSpec& arg, std::string_view text) {
  // The words are matched without regard to case and the digits exactly: "TRUE" and "1" give true,
  // while "yes" and " 1" are refused.
  if (text::EqualsIgnoreCase(text, "true") || text == "1") return true;
  if (text::EqualsIgnoreCase(text, "false") || text == "0") return false;
  throw BadInput(arg, "esperado true ou false", text);
}

// Pointers into method.args, in declared order with out arguments skipped; an index into this list
// is an input position, not an argument position.
std::vector<const ArgSpec*> InputsOf(const MethodSpec& method) {
  std::vector<const ArgSpec*> inputs;
  for (const ArgSpec& arg : method.args) {
    if (!arg.out) inputs.push_back(&arg);
  }
  return inputs;
}

// Places the converted inputs at their positions; out arguments start as 0.
Call Assemble(const MethodSpec& method, std::vector<ArgValue> inputs) {
  // Callers have already checked that inputs holds exactly one value per input, and the values are
  // consumed in order. For SincronizarPedido this gives [JSONPedido's text, int64 0].
  std::vector<ArgValue> values;
  values.reserve(method.args.size());
  std::size_t next = 0;
  for (const ArgSpec& arg : method.args) {
    values.push_back(arg.out ? ArgValue(std::int64_t{0}) : std::move(inputs[next++]));
  }
  return Call(method, std::move(values));
}

CallError WrongCount(const MethodSpec& method, std::size_t expected, std::size_t received) {
  return CallError("Número de parâmetros incorreto para " + method.name + ": esperado " + std::to_string(expected) +
                   ", recebido " + std::to_string(received));
}

rapidjson::Document ParseBody(std::string_view body) {
  rapidjson::Document doc;
  ThrowUnlessValid(ParseCallerJson(doc, body));
  return doc;
}

// The body as the text of one JSON input, kept as sent apart from the white space around it (an upload
// of many megabytes is not parsed into a document and written out again here). An upload checks it
// in the one parse that reads its list.
JsonText BodyAsJsonText(std::string body, JsonBodyCheck bodyCheck) {
  // With kByMethod nothing is checked here and the text is marked unchecked, so Json() or the
  // method's own parse must refuse a bad body later. This is reached only with a body holding more
  // than blanks, so both trims find a character.
  const bool checked = bodyCheck == JsonBodyCheck::kBeforeCall;
  if (checked) ThrowUnlessValid(CheckCallerJson(body));
  constexpr std::string_view kBlank = " \t\r\n";
  body.erase(body.find_last_not_of(kBlank) + 1);
  body.erase(0, body.find_first_not_of(kBlank));
  return JsonText{std::move(body), checked};
}

}  // namespace

// Converts one path segment. A Json value is parsed and written out again compactly, so it arrives
// as checked text; a value nested too deeply gets the nesting message without its text echoed.
// Int64 serves only out arguments, so it falls through to the final error.
ArgValue ConvertTextInput(const ArgSpec& arg, std::string_view text) {
  switch (arg.type) {
    case ArgType::Text:
      return std::string(text);
    case ArgType::Integer:
      return ParseInteger(arg, text);
    case ArgType::Boolean:
      return ParseBoolean(arg, text);
    case ArgType::Json: {
      rapidjson::Document doc;
      const JsonParse parsed = ParseCallerJson(doc, text);
      if (parsed == JsonParse::kTooDeep) throw BadInput(arg, TooDeepMessage(), "");
      if (parsed == JsonParse::kInvalid) throw BadInput(arg, "esperado um valor JSON", text);
      return JsonText{JsonToText(doc)};
    }
    case ArgType::Object:
      if (text.empty() || text == "null") return std::monostate{};
      throw BadInput(arg, "objeto interno do servidor, só aceita null", text);
    case ArgType::Int64:
      break;
  }
  throw BadInput(arg, "não é um parâmetro de entrada", "");
}

// Converts one array element and accepts some neighbouring forms. A text input takes null as ""
// and takes a number or boolean as its JSON text (12 → "12"). An integer input takes an int32
// number or a numeric string; 3.5 is refused with the number shown. A boolean input also takes 0,
// 1 or the strings ParseBoolean knows.
ArgValue ConvertJsonInput(const ArgSpec& arg, const rapidjson::Value& value) {
  switch (arg.type) {
    case ArgType::Text:
      if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
      if (value.IsNull()) return std::string();
      if (value.IsNumber() || value.IsBool()) return JsonToText(value);
      throw BadInput(arg, "esperado um texto", "");
    case ArgType::Integer:
      if (value.IsInt()) return std::int32_t{value.GetInt()};
      if (value.IsString()) return ParseInteger(arg, std::string_view(value.GetString(), value.GetStringLength()));
      throw BadInput(arg, "esperado um número inteiro", value.IsNumber() ? JsonToText(value) : "");
    case ArgType::Boolean:
      if (value.IsBool()) return value.GetBool();
      if (value.IsInt() && (value.GetInt() == 0 || value.GetInt() == 1)) return value.GetInt() == 1;
      if (value.IsString()) return ParseBoolean(arg, std::string_view(value.GetString(), value.GetStringLength()));
      throw BadInput(arg, "esperado true ou false", "");
    case ArgType::Json:
      return JsonText{JsonToText(value)};
    case ArgType::Object:
      if (value.IsNull()) return std::monostate{};
      throw BadInput(arg, "objeto interno do servidor, só aceita null", "");
    case ArgType::Int64:
      break;
  }
  throw BadInput(arg, "não é um parâmetro de entrada", "");
}

Call BindHttpCall(const MethodSpec& method, const std::vector<std::string>& pathArgs, std::string body,
                  JsonBodyCheck bodyCheck) {
  const std::vector<const ArgSpec*> inputs = InputsOf(method);
  // firstJson is the position of the first JSON input, and that input and every one after it come
  // from the body. A paged list has no JSON input, so firstJson is 5, fromBody is 0 and all five
  // inputs come from the path. SincronizarPedido gives firstJson 0 and fromBody 1.
  std::size_t firstJson = 0;
  while (firstJson < inputs.size() && inputs[firstJson]->type != ArgType::Json) ++firstJson;
  const std::size_t fromBody = inputs.size() - firstJson;

  std::vector<ArgValue> values;
  values.reserve(inputs.size());
  const bool bodyPresent = body.find_first_not_of(" \t\r\n") != std::string_view::npos;
  if (fromBody > 0 && !bodyPresent) {
    // No body: every input comes from the path (a JSON input as JSON text).
    if (pathArgs.size() != inputs.size()) throw WrongCount(method, inputs.size(), pathArgs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) values.push_back(ConvertTextInput(*inputs[i], pathArgs[i]));
    return Assemble(method, std::move(values));
  }
  // Otherwise the path holds exactly the inputs before firstJson. The received count in the error
  // adds one for the expected body.
  if (pathArgs.size() != firstJson) throw WrongCount(method, inputs.size(), pathArgs.size() + (fromBody ? 1 : 0));
  for (std::size_t i = 0; i < firstJson; ++i) values.push_back(ConvertTextInput(*inputs[i], pathArgs[i]));
  // A single body input takes the whole body as text, without parsing it into a document.
  if (fromBody == 1) {
    values.push_back(BodyAsJsonText(std::move(body), bodyCheck));
  } else if (fromBody > 1) {
    // Several body inputs must arrive as {"_parameters":[...]}, with one element per body input,
    // in order.
    const rapidjson::Document doc = ParseBody(body);
    if (!doc.IsObject() || !doc.HasMember("_parameters") || !doc["_parameters"].IsArray()) {
      throw CallError("O corpo da requisição deve ser {\"_parameters\":[...]} para " + method.name + ".");
    }
    const auto& params = doc["_parameters"];
    if (params.Size() != fromBody) throw WrongCount(method, inputs.size(), firstJson + params.Size());
    for (rapidjson::SizeType i = 0; i < params.Size(); ++i) {
      values.push_back(ConvertJsonInput(*inputs[firstJson + i], params[i]));
    }
  }
  return Assemble(method, std::move(values));
}

Call BindJsonCall(const MethodSpec& method, const rapidjson::Value& params) {
  const std::vector<const ArgSpec*> inputs = InputsOf(method);
  // params lists every input in order; out arguments are not sent.
  if (!params.IsArray()) throw CallError("\"params\" deve ser uma lista.");
  if (params.Size() != inputs.size()) throw WrongCount(method, inputs.size(), params.Size());
  std::vector<ArgValue> values;
  values.reserve(inputs.size());
  for (rapidjson::SizeType i = 0; i < params.Size(); ++i) values.push_back(ConvertJsonInput(*inputs[i], params[i]));
  return Assemble(method, std::move(values));
}

bool AnswersRawStream(const MethodSpec& method, bool jsonRequested) {
  // Only a Stream result without out arguments can go out as raw bytes. GerarPDF has the out
  // argument Size, so it is always answered in JSON.
  return method.result == ResultKind::Stream && method.outCount() == 0 && !jsonRequested;
}

namespace {
// {"result":[ and the out arguments, separated.
std::string outArguments(const Call& call) {
  // Leaves the array open so the result can follow. Out values are read from the call after the
  // body has set them; vCodigoRetorno 42 gives {"result":[42.
  std::string out = "{\"result\":[";
  const MethodSpec& method = call.method();
  bool first = true;
  for (std::size_t i = 0; i < method.args.size(); ++i) {
    if (!method.args[i].out) continue;
    if (!first) out.push_back(',');
    first = false;
    out += std::to_string(call.Out(method.args[i].name));
  }
  return out;
}
}  // namespace

// Used for a produced result. The head ends with a comma when out values are present, so the
// producer's value can follow directly, and the sender must then close with ]}.
std::string EncodeResultHead(const Call& call, JsonStyle) {
  std::string out = outArguments(call);
  if (call.method().outCount() > 0) out.push_back(',');
  return out;
}

std::string EncodeResult(const Call& call, const Result& result, JsonStyle style) {
  std::string out = outArguments(call);
  out.reserve(out.size() + result.data.size() + 8);  // a large JSON result is copied once, not grown into
  // separate() puts a comma before the result only when out values come before it.
  bool first = call.method().outCount() == 0;
  const auto separate = [&] {
    if (!first) out.push_back(',');
    first = false;
  };
  switch (result.kind) {
    case ResultKind::None:
      break;
    case ResultKind::Text:
      separate();
      AppendJsonString(out, result.data, style);
      break;
    case ResultKind::Boolean:
      separate();
      out += result.flag ? "true" : "false";
      break;
    case ResultKind::Json:
    case ResultKind::TransferList:
    case ResultKind::DataSets:
      separate();
      // An empty text stands for JSON null; any other text is appended through AppendRestyledJson
      // in the requested style.
      if (result.data.empty()) {
        out += "null";
      } else {
        AppendRestyledJson(out, result.data, style);
      }
      break;
    case ResultKind::Stream: {
      separate();
      out.push_back('[');
      // Bytes go out as numbers 0–255, so "AB" gives [65,66]. Similarly, a Boolean true after out
      // 42 gives {"result":[42,true]}, and None with no out arguments gives {"result":[]}.
      for (std::size_t i = 0; i < result.data.size(); ++i) {
        if (i) out.push_back(',');
        out += std::to_string(static_cast<unsigned char>(result.data[i]));
      }
      out.push_back(']');
      break;
    }
  }
  out += "]}";
  return out;
}

std::string EncodePlatformName(JsonStyle style) {
  std::string out = "{\"result\":[";
  AppendJsonString(out, "Linux", style);
  return out + "]}";
}

// Both the key and the message are escaped as JSON strings in the requested style.
std::string EncodeMessage(std::string_view key, std::string_view message, JsonStyle style) {
  std::string out = "{";
  AppendJsonString(out, key, style);
  out.push_back(':');
  AppendJsonString(out, message, style);
  out.push_back('}');
  return out;
}

}  // namespace rpc
