// Binding inputs to a method's arguments and encoding answers, independent of the transport.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "rpc/catalogue.h"
#include "rpc/dispatch.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace {

using rpc::ArgType;
using rpc::CallError;

// Looks the method up in the catalogue and throws `logic_error` with its name when it is absent,
// so a test naming an unknown method fails at once instead of dereferencing null.
const rpc::MethodSpec& Method(const char* name) {
  const rpc::MethodSpec* m = rpc::FindMethod(name);
  if (m == nullptr) throw std::logic_error(name);
  return *m;
}

// The variant alternative returned follows the argument type. Text keeps the input as given, and
// Integer yields int32, with 2147483647 the largest accepted. Boolean takes true/TRUE/1 and
// false/False/0. Json re-serialises compactly, so `{"a": [1, 2]}` becomes `{"a":[1,2]}`. Object
// yields monostate for either "null" or an empty string.
TEST(TextInputs, ConvertByArgumentType) {
  const rpc::ArgSpec text{"v", ArgType::Text}, integer{"vInicio", ArgType::Integer}, flag{"b", ArgType::Boolean},
      json{"j", ArgType::Json}, object{"o", ArgType::Object};
  EXPECT_EQ(std::get<std::string>(rpc::ConvertTextInput(text, "12 ab")), "12 ab");
  EXPECT_EQ(std::get<std::int32_t>(rpc::ConvertTextInput(integer, "-42")), -42);
  EXPECT_EQ(std::get<std::int32_t>(rpc::ConvertTextInput(integer, "2147483647")), 2147483647);
  for (const char* t : {"true", "TRUE", "1"}) EXPECT_TRUE(std::get<bool>(rpc::ConvertTextInput(flag, t))) << t;
  for (const char* f : {"false", "False", "0"}) EXPECT_FALSE(std::get<bool>(rpc::ConvertTextInput(flag, f))) << f;
  EXPECT_EQ(std::get<rpc::JsonText>(rpc::ConvertTextInput(json, "{\"a\": [1, 2]}")).text, "{\"a\":[1,2]}");
  EXPECT_EQ(std::get<rpc::JsonText>(rpc::ConvertTextInput(json, "null")).text, "null");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(rpc::ConvertTextInput(object, "null")));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(rpc::ConvertTextInput(object, "")));
}

TEST(TextInputs, RefuseWhatDoesNotConvertWithTheArgumentsName) {
  const rpc::ArgSpec integer{"vInicio", ArgType::Integer}, flag{"Par_Antigo", ArgType::Boolean},
      json{"JSONPedido", ArgType::Json}, object{"vConexao", ArgType::Object};
  // The refused integer texts cover empty, letters, a fraction, an exponent, a leading or trailing
  // space, 2147483648 (one past the int32 maximum), hex and a trailing statement.
  for (const char* bad : {"", "abc", "1.5", "1e3", " 1", "1 ", "2147483648", "0x10", "1;DROP"}) {
    try {
      rpc::ConvertTextInput(integer, bad);
      // Reached only when the conversion did not throw.
      ADD_FAILURE() << "accepted " << bad;
    } catch (const CallError& e) {
      // The refusal message must name the argument, vInicio here, so the caller can tell which
      // input was wrong.
      EXPECT_NE(std::string(e.what()).find("vInicio"), std::string::npos) << e.what();
    }
  }
  // Boolean accepts only the spellings listed above, and Object accepts nothing but "null" or
  // empty text.
  EXPECT_THROW(rpc::ConvertTextInput(flag, "yes"), CallError);
  EXPECT_THROW(rpc::ConvertTextInput(flag, "2"), CallError);
  EXPECT_THROW(rpc::ConvertTextInput(json, "{not json"), CallError);
  EXPECT_THROW(rpc::ConvertTextInput(object, "x"), CallError);
}

// JSON inputs are picked by index from one array. Text turns number 7 into "7" and null into "".
// Integer takes number 7 and the string "12" but refuses 3.5 and "txt". Boolean takes true, 1 and
// 0 but refuses 7.
TEST(JsonInputs, ConvertByArgumentType) {
  rapidjson::Document doc;
  doc.Parse(R"(["txt", 7, true, null, "12", 1, 0, {"k":"v"}, 3.5])");
  const rpc::ArgSpec text{"v", ArgType::Text}, integer{"vFim", ArgType::Integer}, flag{"b", ArgType::Boolean},
      json{"j", ArgType::Json};
  EXPECT_EQ(std::get<std::string>(rpc::ConvertJsonInput(text, doc[0])), "txt");
  EXPECT_EQ(std::get<std::string>(rpc::ConvertJsonInput(text, doc[1])), "7");
  EXPECT_EQ(std::get<std::string>(rpc::ConvertJsonInput(text, doc[3])), "");
  EXPECT_EQ(std::get<std::int32_t>(rpc::ConvertJsonInput(integer, doc[1])), 7);
  EXPECT_EQ(std::get<std::int32_t>(rpc::ConvertJsonInput(integer, doc[4])), 12);
  EXPECT_THROW(rpc::ConvertJsonInput(integer, doc[8]), CallError);
  EXPECT_THROW(rpc::ConvertJsonInput(integer, doc[0]), CallError);
  EXPECT_TRUE(std::get<bool>(rpc::ConvertJsonInput(flag, doc[2])));
  EXPECT_TRUE(std::get<bool>(rpc::ConvertJsonInput(flag, doc[5])));
  EXPECT_FALSE(std::get<bool>(rpc::ConvertJsonInput(flag, doc[6])));
  EXPECT_THROW(rpc::ConvertJsonInput(flag, doc[1]), CallError);
  EXPECT_EQ(std::get<rpc::JsonText>(rpc::ConvertJsonInput(json, doc[7])).text, "{\"k\":\"v\"}");
}

TEST(HttpBinding, TakesInputsFromThePathInOrder) {
  // Path values fill the method's arguments in declaration order: the first, third, fourth and
  // fifth land on vData, vTipo, vInicio and vFim.
  rpc::Call call = rpc::BindHttpCall(Method("GetJSONListaCliente"), {"01/01/2024", "7", "I", "1", "50"}, "");
  EXPECT_EQ(call.Text("vData"), "01/01/2024");
  EXPECT_EQ(call.Text("vTipo"), "I");
  EXPECT_EQ(call.Integer("vInicio"), 1);
  EXPECT_EQ(call.Integer("vFim"), 50);
}

TEST(HttpBinding, RefusesAWrongNumberOfPathInputs) {
  // The count of path values must match the inputs exactly. A value that does not convert, such as
  // "x" for an integer, also refuses the whole binding.
  EXPECT_THROW(rpc::BindHttpCall(Method("EchoString"), {}, ""), CallError);
  EXPECT_THROW(rpc::BindHttpCall(Method("EchoString"), {"a", "b"}, ""), CallError);
  EXPECT_THROW(rpc::BindHttpCall(Method("GetJSONListaCliente"), {"d", "7", "I", "x", "50"}, ""), CallError);
}

TEST(HttpBinding, TakesALoneJsonInputFromTheWholeBody) {
  // With a single JSON input, the whole body is that input, and the out argument vCodigoRetorno
  // starts at 0.
  rpc::Call call = rpc::BindHttpCall(Method("SincronizarPedido"), {}, R"({"FListaPedido":[]})");
  EXPECT_EQ(call.Json("JSONPedido"), R"({"FListaPedido":[]})");
  EXPECT_EQ(call.Out("vCodigoRetorno"), 0);
  call = rpc::BindHttpCall(Method("SincronizarPedido"), {}, "null");
  EXPECT_EQ(call.Json("JSONPedido"), "null");
  // Without a body the JSON input may come from the path.
  call = rpc::BindHttpCall(Method("SincronizarPedido"), {"[1]"}, "");
  EXPECT_EQ(call.Json("JSONPedido"), "[1]");
  // A malformed body is refused, and so is an empty body with no path value to fall back on.
  EXPECT_THROW(rpc::BindHttpCall(Method("SincronizarPedido"), {}, "{broken"), CallError);
  EXPECT_THROW(rpc::BindHttpCall(Method("SincronizarPedido"), {}, ""), CallError);
}

TEST(HttpBinding, KeepsABodyInputAsSentOnceChecked) {
  // The text goes on unchanged but for the white space around it; escapes stay as the device wrote them.
  const std::string body = "\r\n {\"FListaPedido\": [ {\"FObs\":\"a\\/b \\u00e9\"} ]}\n";
  const rpc::Call call = rpc::BindHttpCall(Method("SincronizarPedido"), {}, body);
  EXPECT_EQ(call.Json("JSONPedido"), R"({"FListaPedido": [ {"FObs":"a\/b \u00e9"} ]})");

  // Returns the CallError message, or "accepted" when binding succeeded, so each case below is a
  // single string comparison.
  auto refusal = [](std::string text) {
    try {
      rpc::BindHttpCall(Method("SincronizarPedido"), {}, std::move(text));
    } catch (const CallError& error) {
      return std::string(error.what());
    }
    return std::string("accepted");
  };
  const std::string invalid = "O corpo da requisição não é um JSON válido.";
  EXPECT_EQ(refusal(R"({"a":1} {"b":2})"), invalid);
  EXPECT_EQ(refusal(R"({"a":"unterminated})"), invalid);
  EXPECT_EQ(refusal(R"({"a":[1,2})"), invalid);
  // A raw NUL byte: after a complete value, inside a string, alone.
  EXPECT_EQ(refusal(std::string("{\"a\":1}\0{\"b\":2}", 15)), invalid);
  EXPECT_EQ(refusal(std::string("{\"a\":1} \0", 9)), invalid);
  EXPECT_EQ(refusal(std::string("{\"a\":\"x\0y\"}", 11)), invalid);
  EXPECT_EQ(refusal(std::string(1, '\0')), invalid);
  // A method that checks its body itself gets it as sent; read as a checked input, it is refused.
  const rpc::Call unchecked =
      rpc::BindHttpCall(Method("SincronizarPedido"), {}, R"({"a":"x\u0000"})", rpc::JsonBodyCheck::kByMethod);
  EXPECT_THROW(unchecked.Json("JSONPedido"), CallError);
  // kMaxJsonDepth nested arrays pass, while one level more is refused with TooDeepMessage.
  EXPECT_EQ(refusal(std::string(text::kMaxJsonDepth + 1, '[') + std::string(text::kMaxJsonDepth + 1, ']')), rpc::TooDeepMessage());
  EXPECT_EQ(refusal(std::string(text::kMaxJsonDepth, '[') + std::string(text::kMaxJsonDepth, ']')), "accepted");
}

TEST(HttpBinding, TakesSeveralBodyInputsFromParameters) {
  // Inputs after the first JSON-valued one come from the body, as {"_parameters":[...]}.
  const rpc::MethodSpec mixed{"Mixed",
                              {{"vCodigo", ArgType::Text},
                               {"JSONDados", ArgType::Json},
                               {"vQtd", ArgType::Integer},
                               {"vTotal", ArgType::Int64, true}},
                              rpc::ResultKind::Boolean,
                              "Boolean"};
  // vCodigo comes from the path, while JSONDados and vQtd come in order from the body's
  // `_parameters` array. vTotal, marked true in its spec, needs no value, so two parameters
  // suffice.
  rpc::Call call = rpc::BindHttpCall(mixed, {"A1"}, R"({"_parameters":[{"x":1}, 5]})");
  EXPECT_EQ(call.Text("vCodigo"), "A1");
  EXPECT_EQ(call.Json("JSONDados"), R"({"x":1})");
  EXPECT_EQ(call.Integer("vQtd"), 5);
  // A short array, a bare array without the `_parameters` wrapper, and "many" for the integer vQtd
  // are each refused.
  EXPECT_THROW(rpc::BindHttpCall(mixed, {"A1"}, R"({"_parameters":[{"x":1}]})"), CallError);
  EXPECT_THROW(rpc::BindHttpCall(mixed, {"A1"}, R"([{"x":1}, 5])"), CallError);
  EXPECT_THROW(rpc::BindHttpCall(mixed, {"A1"}, R"({"_parameters":[{"x":1}, "many"]})"), CallError);
}

TEST(JsonBinding, TakesOneValuePerInput) {
  rapidjson::Document params;
  params.Parse(R"(["(11)3333-4444", "19"])");
  // The parameters must form an array with exactly one value per input. A shorter array or an
  // object is refused.
  rpc::Call call = rpc::BindJsonCall(Method("FormataFone"), params);
  EXPECT_EQ(call.Text("Fone"), "(11)3333-4444");
  EXPECT_EQ(call.Text("Area"), "19");
  params.Parse(R"(["only one"])");
  EXPECT_THROW(rpc::BindJsonCall(Method("FormataFone"), params), CallError);
  params.Parse(R"({"a":1})");
  EXPECT_THROW(rpc::BindJsonCall(Method("FormataFone"), params), CallError);
}

TEST(ResultEnvelope, PutsOutArgumentsBeforeTheReturnValue) {
  rpc::Call pedido = rpc::BindHttpCall(Method("SincronizarPedido"), {}, "{}");
  pedido.SetOut("vCodigoRetorno", 9007199254740993LL);
  // Out arguments precede the return value. 9007199254740993 is above 2^53, so it must come out
  // exact rather than rounded through a double.
  EXPECT_EQ(rpc::EncodeResult(pedido, rpc::Result::Boolean(true), {}), "{\"result\":[9007199254740993,true]}");

  rpc::Call echo = rpc::BindHttpCall(Method("EchoString"), {"x"}, "");
  EXPECT_EQ(rpc::EncodeResult(echo, rpc::Result::Text("a\"b\\c\n\x01"), {}),
            "{\"result\":[\"a\\\"b\\\\c\\n\\u0001\"]}");
  // None gives an empty array, and an empty Json result is written as null.
  EXPECT_EQ(rpc::EncodeResult(echo, rpc::Result::None(), {}), "{\"result\":[]}");
  EXPECT_EQ(rpc::EncodeResult(echo, rpc::Result::Json(""), {}), "{\"result\":[null]}");
  EXPECT_EQ(rpc::EncodeResult(echo, rpc::Result::Json("{\"FLista\":[]}"), {}), "{\"result\":[{\"FLista\":[]}]}");

  rpc::Call pdf = rpc::BindHttpCall(Method("GerarPDF"), {"P", "1", "A", "7"}, "");
  pdf.SetOut("Size", 3);
  // Size comes first, then the stream as a byte array: "%P\xff" becomes 37, 80, 255.
  EXPECT_EQ(rpc::EncodeResult(pdf, rpc::Result::Stream(std::string("%P\xff", 3)), {}), "{\"result\":[3,[37,80,255]]}");
}

TEST(ResultEnvelope, IsValidUtf8AndAsciiOnlyWhenAsked) {
  rpc::Call echo = rpc::BindHttpCall(Method("EchoString"), {"x"}, "");
  EXPECT_EQ(rpc::EncodeResult(echo, rpc::Result::Text("ação"), {}), "{\"result\":[\"ação\"]}");
  EXPECT_EQ(rpc::EncodeResult(echo, rpc::Result::Text("ação 😀"), {true}),
            "{\"result\":[\"a\\u00e7\\u00e3o \\ud83d\\ude00\"]}");
  // Bytes that are not UTF-8 (an ANSI "ç") become U+FFFD instead of breaking the JSON.
  const std::string answer = rpc::EncodeResult(echo, rpc::Result::Text("a\xE7o"), {});
  EXPECT_TRUE(text::IsValidUtf8(answer));
  EXPECT_EQ(answer, "{\"result\":[\"a\xEF\xBF\xBDo\"]}");
  // The ASCII option also reaches inside a Json result, escaping the "ç" in its string value.
  EXPECT_EQ(rpc::EncodeResult(echo, rpc::Result::Json("{\"n\":\"ç\"}"), {true}), "{\"result\":[{\"n\":\"\\u00e7\"}]}");
}

TEST(ResultEnvelope, StreamsGoRawOnlyWhenTheyAreTheOnlyOutput) {
  const rpc::MethodSpec lone{"Foto", {{"vCodigo", ArgType::Text}}, rpc::ResultKind::Stream, "TStream"};
  // A raw stream is answered only when the result is a stream, the method has no other output, and
  // the second argument is false. GerarPDF has the out argument Size, so its stream stays in the
  // envelope.
  EXPECT_TRUE(rpc::AnswersRawStream(lone, false));
  EXPECT_FALSE(rpc::AnswersRawStream(lone, true));
  EXPECT_FALSE(rpc::AnswersRawStream(Method("GerarPDF"), false));
  EXPECT_FALSE(rpc::AnswersRawStream(Method("EchoString"), false));
}

TEST(MessageEnvelope, QuotesTheMessage) {
  // Builds a one-member object keyed by the first argument, with the message escaped as a JSON
  // string.
  EXPECT_EQ(rpc::EncodeMessage("error", "ORA-00942: \"X\"", {}), "{\"error\":\"ORA-00942: \\\"X\\\"\"}");
  EXPECT_EQ(rpc::EncodeMessage("SessionExpired", "fim", {}), "{\"SessionExpired\":\"fim\"}");
}

}  // namespace
