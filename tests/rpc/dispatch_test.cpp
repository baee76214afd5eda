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

const rpc::MethodSpec& method(const char* name) {
  const rpc::MethodSpec* m = rpc::findMethod(name);
  if (m == nullptr) throw std::logic_error(name);
  return *m;
}

TEST(TextInputs, ConvertByArgumentType) {
  const rpc::ArgSpec text{"v", ArgType::Text}, integer{"vInicio", ArgType::Integer}, flag{"b", ArgType::Boolean},
      json{"j", ArgType::Json}, object{"o", ArgType::Object};
  EXPECT_EQ(std::get<std::string>(rpc::convertTextInput(text, "12 ab")), "12 ab");
  EXPECT_EQ(std::get<std::int32_t>(rpc::convertTextInput(integer, "-42")), -42);
  EXPECT_EQ(std::get<std::int32_t>(rpc::convertTextInput(integer, "2147483647")), 2147483647);
  for (const char* t : {"true", "TRUE", "1"}) EXPECT_TRUE(std::get<bool>(rpc::convertTextInput(flag, t))) << t;
  for (const char* f : {"false", "False", "0"}) EXPECT_FALSE(std::get<bool>(rpc::convertTextInput(flag, f))) << f;
  EXPECT_EQ(std::get<rpc::JsonText>(rpc::convertTextInput(json, "{\"a\": [1, 2]}")).text, "{\"a\":[1,2]}");
  EXPECT_EQ(std::get<rpc::JsonText>(rpc::convertTextInput(json, "null")).text, "null");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(rpc::convertTextInput(object, "null")));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(rpc::convertTextInput(object, "")));
}

TEST(TextInputs, RefuseWhatDoesNotConvertWithTheArgumentsName) {
  const rpc::ArgSpec integer{"vInicio", ArgType::Integer}, flag{"Par_Antigo", ArgType::Boolean},
      json{"JSONPedido", ArgType::Json}, object{"vConexao", ArgType::Object};
  for (const char* bad : {"", "abc", "1.5", "1e3", " 1", "1 ", "2147483648", "0x10", "1;DROP"}) {
    try {
      rpc::convertTextInput(integer, bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const CallError& e) {
      EXPECT_NE(std::string(e.what()).find("vInicio"), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(rpc::convertTextInput(flag, "yes"), CallError);
  EXPECT_THROW(rpc::convertTextInput(flag, "2"), CallError);
  EXPECT_THROW(rpc::convertTextInput(json, "{not json"), CallError);
  EXPECT_THROW(rpc::convertTextInput(object, "x"), CallError);
}

TEST(JsonInputs, ConvertByArgumentType) {
  rapidjson::Document doc;
  doc.Parse(R"(["txt", 7, true, null, "12", 1, 0, {"k":"v"}, 3.5])");
  const rpc::ArgSpec text{"v", ArgType::Text}, integer{"vFim", ArgType::Integer}, flag{"b", ArgType::Boolean},
      json{"j", ArgType::Json};
  EXPECT_EQ(std::get<std::string>(rpc::convertJsonInput(text, doc[0])), "txt");
  EXPECT_EQ(std::get<std::string>(rpc::convertJsonInput(text, doc[1])), "7");
  EXPECT_EQ(std::get<std::string>(rpc::convertJsonInput(text, doc[3])), "");
  EXPECT_EQ(std::get<std::int32_t>(rpc::convertJsonInput(integer, doc[1])), 7);
  EXPECT_EQ(std::get<std::int32_t>(rpc::convertJsonInput(integer, doc[4])), 12);
  EXPECT_THROW(rpc::convertJsonInput(integer, doc[8]), CallError);
  EXPECT_THROW(rpc::convertJsonInput(integer, doc[0]), CallError);
  EXPECT_TRUE(std::get<bool>(rpc::convertJsonInput(flag, doc[2])));
  EXPECT_TRUE(std::get<bool>(rpc::convertJsonInput(flag, doc[5])));
  EXPECT_FALSE(std::get<bool>(rpc::convertJsonInput(flag, doc[6])));
  EXPECT_THROW(rpc::convertJsonInput(flag, doc[1]), CallError);
  EXPECT_EQ(std::get<rpc::JsonText>(rpc::convertJsonInput(json, doc[7])).text, "{\"k\":\"v\"}");
}

TEST(HttpBinding, TakesInputsFromThePathInOrder) {
  rpc::Call call = rpc::bindHttpCall(method("GetJSONListaCliente"), {"01/01/2024", "7", "I", "1", "50"}, "");
  EXPECT_EQ(call.Text("vData"), "01/01/2024");
  EXPECT_EQ(call.Text("vTipo"), "I");
  EXPECT_EQ(call.Integer("vInicio"), 1);
  EXPECT_EQ(call.Integer("vFim"), 50);
}

TEST(HttpBinding, RefusesAWrongNumberOfPathInputs) {
  EXPECT_THROW(rpc::bindHttpCall(method("EchoString"), {}, ""), CallError);
  EXPECT_THROW(rpc::bindHttpCall(method("EchoString"), {"a", "b"}, ""), CallError);
  EXPECT_THROW(rpc::bindHttpCall(method("GetJSONListaCliente"), {"d", "7", "I", "x", "50"}, ""), CallError);
}

TEST(HttpBinding, TakesALoneJsonInputFromTheWholeBody) {
  rpc::Call call = rpc::bindHttpCall(method("SincronizarPedido"), {}, R"({"FListaPedido":[]})");
  EXPECT_EQ(call.Json("JSONPedido"), R"({"FListaPedido":[]})");
  EXPECT_EQ(call.Out("vCodigoRetorno"), 0);
  call = rpc::bindHttpCall(method("SincronizarPedido"), {}, "null");
  EXPECT_EQ(call.Json("JSONPedido"), "null");
  // Without a body the JSON input may come from the path.
  call = rpc::bindHttpCall(method("SincronizarPedido"), {"[1]"}, "");
  EXPECT_EQ(call.Json("JSONPedido"), "[1]");
  EXPECT_THROW(rpc::bindHttpCall(method("SincronizarPedido"), {}, "{broken"), CallError);
  EXPECT_THROW(rpc::bindHttpCall(method("SincronizarPedido"), {}, ""), CallError);
}

TEST(HttpBinding, TakesSeveralBodyInputsFromParameters) {
  // Inputs after the first JSON-valued one come from the body, as {"_parameters":[...]}.
  const rpc::MethodSpec mixed{"Mixed", {{"vCodigo", ArgType::Text}, {"JSONDados", ArgType::Json},
                                       {"vQtd", ArgType::Integer}, {"vTotal", ArgType::Int64, true}},
                             rpc::ResultKind::Boolean, "Boolean"};
  rpc::Call call = rpc::bindHttpCall(mixed, {"A1"}, R"({"_parameters":[{"x":1}, 5]})");
  EXPECT_EQ(call.Text("vCodigo"), "A1");
  EXPECT_EQ(call.Json("JSONDados"), R"({"x":1})");
  EXPECT_EQ(call.Integer("vQtd"), 5);
  EXPECT_THROW(rpc::bindHttpCall(mixed, {"A1"}, R"({"_parameters":[{"x":1}]})"), CallError);
  EXPECT_THROW(rpc::bindHttpCall(mixed, {"A1"}, R"([{"x":1}, 5])"), CallError);
  EXPECT_THROW(rpc::bindHttpCall(mixed, {"A1"}, R"({"_parameters":[{"x":1}, "many"]})"), CallError);
}

TEST(JsonBinding, TakesOneValuePerInput) {
  rapidjson::Document params;
  params.Parse(R"(["(11)3333-4444", "19"])");
  rpc::Call call = rpc::bindJsonCall(method("FormataFone"), params);
  EXPECT_EQ(call.Text("Fone"), "(11)3333-4444");
  EXPECT_EQ(call.Text("Area"), "19");
  params.Parse(R"(["only one"])");
  EXPECT_THROW(rpc::bindJsonCall(method("FormataFone"), params), CallError);
  params.Parse(R"({"a":1})");
  EXPECT_THROW(rpc::bindJsonCall(method("FormataFone"), params), CallError);
}

TEST(ResultEnvelope, PutsOutArgumentsBeforeTheReturnValue) {
  rpc::Call pedido = rpc::bindHttpCall(method("SincronizarPedido"), {}, "{}");
  pedido.SetOut("vCodigoRetorno", 9007199254740993LL);
  EXPECT_EQ(rpc::encodeResult(pedido, rpc::Result::Boolean(true), {}), "{\"result\":[9007199254740993,true]}");

  rpc::Call echo = rpc::bindHttpCall(method("EchoString"), {"x"}, "");
  EXPECT_EQ(rpc::encodeResult(echo, rpc::Result::Text("a\"b\\c\n\x01"), {}), "{\"result\":[\"a\\\"b\\\\c\\n\\u0001\"]}");
  EXPECT_EQ(rpc::encodeResult(echo, rpc::Result::None(), {}), "{\"result\":[]}");
  EXPECT_EQ(rpc::encodeResult(echo, rpc::Result::Json(""), {}), "{\"result\":[null]}");
  EXPECT_EQ(rpc::encodeResult(echo, rpc::Result::Json("{\"FLista\":[]}"), {}), "{\"result\":[{\"FLista\":[]}]}");

  rpc::Call pdf = rpc::bindHttpCall(method("GerarPDF"), {"P", "1", "A", "7"}, "");
  pdf.SetOut("Size", 3);
  EXPECT_EQ(rpc::encodeResult(pdf, rpc::Result::Stream(std::string("%P\xff", 3)), {}), "{\"result\":[3,[37,80,255]]}");
}

TEST(ResultEnvelope, IsValidUtf8AndAsciiOnlyWhenAsked) {
  rpc::Call echo = rpc::bindHttpCall(method("EchoString"), {"x"}, "");
  EXPECT_EQ(rpc::encodeResult(echo, rpc::Result::Text("ação"), {}), "{\"result\":[\"ação\"]}");
  EXPECT_EQ(rpc::encodeResult(echo, rpc::Result::Text("ação 😀"), {true}),
            "{\"result\":[\"a\\u00e7\\u00e3o \\ud83d\\ude00\"]}");
  // Bytes that are not UTF-8 (an ANSI "ç") become U+FFFD instead of breaking the JSON.
  const std::string answer = rpc::encodeResult(echo, rpc::Result::Text("a\xE7o"), {});
  EXPECT_TRUE(text::IsValidUtf8(answer));
  EXPECT_EQ(answer, "{\"result\":[\"a\xEF\xBF\xBDo\"]}");
  EXPECT_EQ(rpc::encodeResult(echo, rpc::Result::Json("{\"n\":\"ç\"}"), {true}), "{\"result\":[{\"n\":\"\\u00e7\"}]}");
}

TEST(ResultEnvelope, StreamsGoRawOnlyWhenTheyAreTheOnlyOutput) {
  const rpc::MethodSpec lone{"Foto", {{"vCodigo", ArgType::Text}}, rpc::ResultKind::Stream, "TStream"};
  EXPECT_TRUE(rpc::answersRawStream(lone, false));
  EXPECT_FALSE(rpc::answersRawStream(lone, true));
  EXPECT_FALSE(rpc::answersRawStream(method("GerarPDF"), false));
  EXPECT_FALSE(rpc::answersRawStream(method("EchoString"), false));
}

TEST(MessageEnvelope, QuotesTheMessage) {
  EXPECT_EQ(rpc::encodeMessage("error", "ORA-00942: \"X\"", {}), "{\"error\":\"ORA-00942: \\\"X\\\"\"}");
  EXPECT_EQ(rpc::encodeMessage("SessionExpired", "fim", {}), "{\"SessionExpired\":\"fim\"}");
}

}  // namespace
