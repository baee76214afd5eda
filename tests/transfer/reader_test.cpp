// Reading uploads: the envelope, references, lenient kinds, and refusal of anything else.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

#include "transfer/converters.h"
#include "transfer/json_reader.h"

namespace {

using namespace transfer;

// An envelope object; `fields` is the inside of its "fields" object.
std::string Obj(const std::string& type, int id, const std::string& fields) {
  // Splices the three parts into one envelope without escaping anything, so `type` and `fields`
  // must already be valid JSON fragments. For example, Obj("utCompra.TCompra", 2, "") gives
  // {"type":"utCompra.TCompra","id":2,"fields":{}}.
  return R"({"type":")" + type + R"(","id":)" + std::to_string(id) + R"(,"fields":{)" + fields + "}}";
}

// Wraps the elements, verbatim, in the FListaCompra array of a TListaCompra root with id 1.
// Compras("") is a valid list with an empty array, which several refusal cases use as their base.
std::string Compras(const std::string& elements) {
  return Obj("utCompra.TListaCompra", 1, R"("FListaCompra":[)" + elements + "]");
}

// A root that is JSON null reads as no list at all (nullptr), not as an empty list, and whitespace
// around it is allowed. The rapidjson::Value overload follows the same rule, since a
// default-constructed Value has the null type.
TEST(TransferReader, JsonNullGivesNoList) {
  EXPECT_EQ(JSONToPedido("null"), nullptr);
  EXPECT_EQ(JSONToPedido(" null "), nullptr);
  rapidjson::Value null;
  EXPECT_EQ(JSONToLogistica(null), nullptr);
}

// Fields are matched by name inside "fields", and text is kept byte for byte, with inner spaces
// and the decimal comma included. A field the upload never names reads as the empty string, and
// the two items keep their array order even though their ids run 7, then 4.
TEST(TransferReader, FillsFieldsByNameAndLeavesAbsentOnesEmpty) {
  const std::string json =
      Compras(Obj("utCompra.TCompra", 2,
                  R"("FObservacao":"  urgente  ","FData":"01/02/2026","FItensCompra":[)" +
                      Obj("utCompra.TItensCompra", 7, R"("FCd_Produto":"10","FQtd_Solicitada":"2,5")") + "," +
                      Obj("utCompra.TItensCompra", 4, R"("FCd_Produto":"11")") + "]"));
  auto lista = JSONToCompra(json);
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(lista->listClass(), ClassId::TListaCompra);
  ASSERT_EQ(lista->items().size(), 1u);
  const Record& compra = *lista->items()[0];
  EXPECT_EQ(compra.Get(TCompra::FData), "01/02/2026");
  EXPECT_EQ(compra.Get(TCompra::FObservacao), "  urgente  ");
  EXPECT_EQ(compra.Get(TCompra::FCd_Operador), "");
  const auto& itens = compra.items(TCompra::FItensCompra);
  ASSERT_EQ(itens.size(), 2u);
  EXPECT_EQ(itens[0]->Get(TItensCompra::FCd_Produto), "10");
  EXPECT_EQ(itens[0]->Get(TItensCompra::FQtd_Solicitada), "2,5");
  EXPECT_EQ(itens[1]->Get(TItensCompra::FCd_Produto), "11");
  EXPECT_EQ(itens[1]->Get(TItensCompra::FCd_Estoque), "");
}

TEST(TransferReader, InPlaceReadingUnescapesEachTextWhereItStandsWithoutDisturbingTheNext) {
  // Escapes shorten a text as it is unescaped in the buffer: what follows must still read whole.
  std::string json = Compras(Obj("utCompra.TCompra", 2,
                                 R"("FObservacao":"a\"b\\c\u00e9\n\ud83d\ude00/\/","FData":"01/02/2026",)"
                                 R"("FItensCompra":[)" +
                                     Obj("utCompra.TItensCompra", 7, R"("FCd_Produto":"\u0031\u0030")") + "]"));
  // Rewrites `json` itself, which is why the text is built into a non-const local.
  auto lista = JSONToCompraInPlace(json);
  ASSERT_NE(lista, nullptr);
  const Record& compra = *lista->items()[0];
  EXPECT_EQ(compra.Get(TCompra::FObservacao), "a\"b\\c\xc3\xa9\n\xf0\x9f\x98\x80//");
  EXPECT_EQ(compra.Get(TCompra::FData), "01/02/2026");
  EXPECT_EQ(compra.items(TCompra::FItensCompra)[0]->Get(TItensCompra::FCd_Produto), "10");

  // A stray 0xFF byte after an otherwise complete value must throw ReadError: the in-place path
  // may not stop at the end of the value and ignore what follows.
  std::string invalid = Compras("") + "\xff";
  EXPECT_THROW(JSONToCompraInPlace(invalid), ReadError);
}

// A repeated object is written as {"type":...,"ref":id}, which the reader resolves to the very
// record read earlier with that id. A null element stays an empty slot, and both forms come back
// unchanged when the list is written again.
TEST(TransferReader, ReferencesAndEmptySlotsComeBackAsWritten) {
  const std::string item = Obj("utCompra.TItensCompra", 3, R"("FCd_Produto":"10")");
  auto lista = JSONToCompra(Compras(
      Obj("utCompra.TCompra", 2, R"("FItensCompra":[)" + item + R"(,null,{"type":"utCompra.TItensCompra","ref":3}])")));
  const auto& itens = lista->items()[0]->items(TCompra::FItensCompra);
  ASSERT_EQ(itens.size(), 3u);
  EXPECT_EQ(itens[1], nullptr);
  // The same pointer, not an equal copy: the reference shares the record at index 0.
  EXPECT_EQ(itens[2], itens[0]);
  EXPECT_NE(ToJSON(lista.get()).find(R"(null,{"type":"utCompra.TItensCompra","ref":3}])"), std::string::npos);
}

// The devices send only text; other scalars are taken as their JSON text.
TEST(TransferReader, ScalarsOfOtherKindsBecomeText) {
  // Numbers and booleans keep their exact JSON source text, so 12.50 keeps its trailing zero and
  // 1e3 is not expanded. JSON null leaves the field empty, and FNaoExiste, which TFotos lacks, is
  // skipped even though it holds a nested object.
  auto lista = JSONToFotos(Obj("utFotos.TListaFotos", 1,
                               R"("FListaFotos":[)" +
                                   Obj("utFotos.TFotos", 2,
                                       R"("FScanner":12.50,"FCd_Operador":-3,"FDt_Foto":true,)"
                                       R"("FNome_Arquivo":null,"FFoto":1e3,"FNaoExiste":{"x":[1]})") +
                                   "]"));
  const Record& foto = *lista->items()[0];
  EXPECT_EQ(foto.Get(TFotos::FScanner), "12.50");
  EXPECT_EQ(foto.Get(TFotos::FCd_Operador), "-3");
  EXPECT_EQ(foto.Get(TFotos::FDt_Foto), "true");
  EXPECT_EQ(foto.Get(TFotos::FNome_Arquivo), "");
  EXPECT_EQ(foto.Get(TFotos::FFoto), "1e3");

  // A Document parsed with default flags holds numbers as numbers rather than source text, yet the
  // Value overload must still give text: "12" and "-8.05" here.
  rapidjson::Document parsed;  // a value parsed elsewhere, numbers as numbers
  parsed.Parse(Obj("utFotos.TListaFotos", 1,
                   R"("FListaFotos":[)" + Obj("utFotos.TFotos", 2, R"("FScanner":12,"FLatitude":-8.05)") + "]")
                   .c_str());
  auto fromValue = JSONToFotos(parsed);
  EXPECT_EQ(fromValue->items()[0]->Get(TFotos::FScanner), "12");
  EXPECT_EQ(fromValue->items()[0]->Get(TFotos::FLatitude), "-8.05");
}

// Ids only need to be distinct, so 900 and 12 are both accepted. The second element reads like any
// other despite its reordered keys, its id given as a JSON string and its unknown "extra" key. An
// array field holding null reads as an empty array.
TEST(TransferReader, IdsNeedNotBeConsecutiveAndArrayNullIsEmpty) {
  auto lista = JSONToCompra(Compras(Obj("utCompra.TCompra", 900, R"("FItensCompra":null)") + "," +
                                    R"({"fields":{"FData":"x"},"id":"12","type":"utCompra.TCompra","extra":1})"));
  ASSERT_EQ(lista->items().size(), 2u);
  EXPECT_TRUE(lista->items()[0]->items(TCompra::FItensCompra).empty());
  EXPECT_EQ(lista->items()[1]->Get(TCompra::FData), "x");
}

// One refusal case. `name` becomes the instantiated test's suffix through the lambda closing the
// suite, and `message` only has to occur somewhere in the error text.
struct BadUpload {
  const char* name;
  std::string json;
  std::string message;  // part of the error text
};

class TransferReaderRefuses : public ::testing::TestWithParam<BadUpload> {};

// Only a ReadError passes. Reading without an exception reaches FAIL, and any other exception type
// escapes the catch and fails the test as uncaught.
TEST_P(TransferReaderRefuses, WithAClearError) {
  try {
    JSONToCompra(GetParam().json);
    FAIL() << "read without error";
  } catch (const ReadError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// An item with id 3 and no fields, so that RefOfAnotherClass can point a TCompra position at it by
// id.
const std::string kItem = Obj("utCompra.TItensCompra", 3, "");

// Messages give the path of the failing element, such as FListaCompra[0].FItensCompra[0]. A long
// type is shown on one short line, with its escaped newline shown as ? and the rest cut with
// "...". A ref must name an earlier, finished object of the class its position expects. NulByte
// passes an explicit length of 13, so the embedded NUL survives into the string.
INSTANTIATE_TEST_SUITE_P(
    Uploads, TransferReaderRefuses,
    ::testing::Values(
        BadUpload{"ElementAsRoot", Obj("utCompra.TCompra", 1, ""),
                  "the root is a utCompra.TCompra, not a utCompra.TListaCompra"},
        BadUpload{"OtherListAsRoot", Obj("utPedido.TListaPedido", 1, R"("FListaPedido":[])"),
                  "the root is a utPedido.TListaPedido"},
        BadUpload{"UnknownType", Compras(Obj("utCompra.TCompras", 2, "")),
                  "\"type\" names no transfer class: utCompra.TCompras at FListaCompra[0]"},
        BadUpload{"UnknownTypeShownOnOneShortLine", Compras(Obj("utCompra.TCompra\\n" + std::string(100, 'x'), 2, "")),
                  "no transfer class: utCompra.TCompra?xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... at"},
        BadUpload{"ElementOfAnotherClass", Compras(Obj("utPedido.TPedido", 2, "")),
                  "a utPedido.TPedido where a utCompra.TCompra belongs"},
        BadUpload{"RootNotAnObject", R"([{"type":"utCompra.TListaCompra"}])", "expected an object"},
        BadUpload{"BareText", R"("texto")", "expected an object"},
        BadUpload{"NoType", R"({"id":1,"fields":{}})", "without a \"type\""},
        BadUpload{"NoFields", R"({"type":"utCompra.TListaCompra","id":1})", "without \"fields\""},
        BadUpload{"FieldsNotAnObject", R"({"type":"utCompra.TListaCompra","id":1,"fields":[]})", "without \"fields\""},
        BadUpload{"NoId", R"({"type":"utCompra.TListaCompra","fields":{}})", "without an \"id\""},
        BadUpload{"IdNotAWholeNumber", R"({"type":"utCompra.TListaCompra","id":1.5,"fields":{}})",
                  "\"id\" is not a whole number"},
        BadUpload{"RootIsARef", R"({"type":"utCompra.TListaCompra","ref":1})", "cannot be a \"ref\""},
        BadUpload{"ArrayElementNotAnObject", Compras("1"), "expected an object in the envelope at FListaCompra[0]"},
        BadUpload{"TextFieldHoldsAnObject", Compras(Obj("utCompra.TCompra", 2, R"("FData":{})")), "FData holds text"},
        BadUpload{"ArrayFieldHoldsText", Compras(Obj("utCompra.TCompra", 2, R"("FItensCompra":"1")")),
                  "FItensCompra holds an array"},
        BadUpload{"RefToUnknownId",
                  Compras(Obj("utCompra.TCompra", 2, R"("FItensCompra":[{"type":"utCompra.TItensCompra","ref":9}])")),
                  "\"ref\" to no earlier finished object: 9 at FListaCompra[0].FItensCompra[0]"},
        BadUpload{"RefToAnEnclosingObject",
                  Compras(Obj("utCompra.TCompra", 2, R"("FItensCompra":[{"type":"utCompra.TCompra","ref":2}])")),
                  "a utCompra.TCompra where a utCompra.TItensCompra belongs"},
        BadUpload{"RefOfAnotherClass",
                  Compras(Obj("utCompra.TCompra", 2, R"("FItensCompra":[)" + kItem + "]") + "," +
                          R"({"type":"utCompra.TCompra","ref":3})"),
                  "\"ref\" to an object of another class"},
        BadUpload{"IdUsedTwice", Compras(Obj("utCompra.TCompra", 2, "") + "," + Obj("utCompra.TCompra", 2, "")),
                  "\"id\" 2 used twice"},
        BadUpload{"NotJson", "{\"type\":", "at offset"}, BadUpload{"TrailingText", Compras("") + " x", "at offset"},
        BadUpload{"Empty", "", "at offset"},
        BadUpload{"InvalidUtf8", Compras(Obj("utCompra.TCompra", 2, "\"FData\":\"\xC3\x28\"")), "invalid UTF-8 at offset"},
        BadUpload{"NulByte", Compras(Obj("utCompra.TCompra", 2, std::string("\"FData\":\"a\0b\"", 13))),
                  "NUL byte at offset"}),
    [](const auto& param) { return std::string(param.param.name); });

// What a request body's checks find in the parse that reads its list, and what is left to Read.
TEST(TransferReader, ParsedJSONGivesTheRequestChecksVerdict) {
  using Verdict = ParsedJSON::Verdict;
  const std::string list = Compras(Obj("utCompra.TCompra", 2, R"("FData":"d")"));
  const struct {
    const char* name;
    std::string json;
    Verdict verdict;
  } cases[] = {
      {"well-formed", list, Verdict::kOk},
      {"not JSON", "{\"type\":", Verdict::kInvalid},
      {"two values", list + " " + list, Verdict::kInvalid},
      {"a NUL byte after the value", list + std::string(1, '\0') + "{}", Verdict::kInvalid},
      {"a NUL byte in a string", Compras(Obj("utCompra.TCompra", 2, std::string("\"FData\":\"a\0b\"", 13))),
       Verdict::kInvalid},
      {"nested too deep", std::string(9, '[') + std::string(9, ']'), Verdict::kTooDeep},
      {"deep, within the limit", std::string(8, '[') + std::string(8, ']'), Verdict::kOk},
      {"an escaped NUL in a string", Compras(Obj("utCompra.TCompra", 2, R"("FData":"a\u0000b")")), Verdict::kHoldsNul},
      {"an escaped NUL in a key", Compras(Obj("utCompra.TCompra", 2, R"("F\u0000":"a")")), Verdict::kHoldsNul},
      {"a backslash before u0000", Compras(Obj("utCompra.TCompra", 2, R"("FData":"a\\u0000")")), Verdict::kOk},
      // Not the checks' to refuse: Read refuses it, as it always has.
      {"invalid UTF-8", Compras(Obj("utCompra.TCompra", 2, "\"FData\":\"\xC3\x28\"")), Verdict::kOk},
  };
  // Every case is parsed with a nesting limit of 8, so eight nested arrays give kOk and nine give
  // kTooDeep. The baseline list nests only five levels (root, fields, array, element, fields).
  for (const auto& c : cases) {
    std::string text = c.json;
    const ParsedJSON parsed(text, 8);
    EXPECT_EQ(parsed.verdict(), c.verdict) << c.name;
  }
  std::string text = list;
  ASSERT_EQ(ParsedJSON(text, 8).Read(ClassId::TListaCompra)->items()[0]->Get(TCompra::FData), "d");
  // Picks the invalid UTF-8 case by its position in the table, so inserting a case before it
  // changes what this checks. Its verdict was kOk, yet Read refuses it.
  std::string invalid = cases[10].json;
  EXPECT_THROW(ParsedJSON(invalid, 8).Read(ClassId::TListaCompra), ReadError);
}

// The root must be the list class: a bare TPedido throws ReadError, while the same order wrapped
// in TListaPedido reads.
TEST(TransferReader, AnOrderUploadRootedAtAnOrderIsRefused) {
  const std::string order = Obj("utPedido.TPedido", 1, R"("FCd_Venda":"1","FItensPedido":[])");
  EXPECT_THROW(JSONToPedido(order), ReadError);
  EXPECT_NE(JSONToPedido(Obj("utPedido.TListaPedido", 1, R"("FListaPedido":[)" + Obj("utPedido.TPedido", 2, "") + "]")),
            nullptr);
}

// Tier 3 nests a ref to id 3 while it is still being read. Refs resolve only to finished objects,
// so no record can end up containing itself.
TEST(TransferReader, RefusesARefToItsOwnAncestorOfTheSameClass) {
  // A price tier nesting a reference to itself would make the tree a cycle.
  const std::string tier = Obj("utEscalonado.TEscalonadoItens", 3,
                               R"("FEscalonadoItens":[{"type":"utEscalonado.TEscalonadoItens","ref":3}])");
  EXPECT_THROW(ReadJSON(Obj("utEscalonado.TListaEscalonado", 1,
                            R"("FListaEscalonado":[)" +
                                Obj("utEscalonado.TEscalonado", 2, R"("FEscalonadoItens":[)" + tier + "]") + "]"),
                        ClassId::TListaEscalonado),
               ReadError);
}

// Price tiers nest themselves: `levels` objects deep, the list object included.
std::string NestedTiers(std::size_t levels) {
  // Builds from the inside out: i runs from `levels` down to 3, and each tier with id i wraps the
  // one built before it, so the innermost tier has an empty array. With levels = 4, tier 4 sits in
  // tier 3, which sits in TEscalonado (id 2) and then the list (id 1), giving four objects.
  std::string inner;
  for (std::size_t i = levels; i >= 3; --i)
    inner = Obj("utEscalonado.TEscalonadoItens", static_cast<int>(i), R"("FEscalonadoItens":[)" + inner + "]");
  return Obj(
      "utEscalonado.TListaEscalonado", 1,
      R"("FListaEscalonado":[)" + Obj("utEscalonado.TEscalonado", 2, R"("FEscalonadoItens":[)" + inner + "]") + "]");
}

TEST(TransferReader, NestingIsLimited) {
  // Exactly kMaxDepth nested objects read, and objectCount shows each one was kept; one level more
  // throws.
  auto deepest = ReadJSON(NestedTiers(kMaxDepth), ClassId::TListaEscalonado);
  EXPECT_EQ(deepest->objectCount(), kMaxDepth);
  EXPECT_THROW(ReadJSON(NestedTiers(kMaxDepth + 1), ClassId::TListaEscalonado), ReadError);

  // Deep JSON that is no envelope is refused without exhausting the stack.
  const std::string deepArrays = std::string(200000, '[') + std::string(200000, ']');
  // Both 200000 nested arrays inside FListaCompra and 100000 nested objects at the root must end
  // in ReadError rather than in a crash from deep recursion.
  EXPECT_THROW(JSONToCompra(Compras(deepArrays)), ReadError);
  const std::string deepObjects = [] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += R"({"a":)";
    return s + "1" + std::string(100000, '}');
  }();
  EXPECT_THROW(JSONToCompra(deepObjects), ReadError);
}

}  // namespace
