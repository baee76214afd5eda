// Writing lists in the JSON envelope: exact bytes, numbering, references, escaping.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "transfer/converters.h"

namespace {

using namespace transfer;

// A null list pointer gives the JSON literal null from the typed converter, from its
// Ascii-escaping form and from the generic ToJSON alike.
TEST(TransferWriter, MissingListIsJsonNull) {
  EXPECT_EQ(ModuloToJSON(nullptr), "null");
  EXPECT_EQ(ModuloToJSON(nullptr, Escape::Ascii), "null");
  EXPECT_EQ(ToJSON(nullptr), "null");
}

// The whole envelope is compared: the list takes id 1 and its rows take 2 and 3 in the order they
// were added. Each row's type is the unit-qualified class name. Every TModulo field is written as
// a string, so FQtd_Registro, which is never set, comes out as "".
TEST(TransferWriter, ModuleListWithTwoRowsHasTheEnvelopeByteForByte) {
  List lista(ClassId::TListaModulo);
  for (const char* code : {"1", "2"}) {
    Record& m = lista.Add();
    m.Set(TModulo::FCd_Modulo, code);
    m.Set(TModulo::FDescricao, "Vendas");
    m.Set(TModulo::FAcesso, "S");
    m.Set(TModulo::FCd_Operador, "7");
  }
  // This is the tail that every row shares, and % marks where the row's FCd_Modulo goes. The key
  // order in this text is the order the writer has to emit.
  const std::string row = R"("fields":{"FCd_Modulo":"%","FDescricao":"Vendas","FAcesso":"S",)"
                          R"("FCd_Operador":"7","FQtd_Registro":""}})";
  // Builds one expected row; for example, rowFor("3", "2") gives
  // {"type":"utModulo.TModulo","id":3,"fields":{"FCd_Modulo":"2",...}}.
  auto rowFor = [&](const char* id, const char* code) {
    std::string r = R"({"type":"utModulo.TModulo","id":)" + std::string(id) + "," + row;
    r.replace(r.find('%'), 1, code);
    return r;
  };
  EXPECT_EQ(ModuloToJSON(&lista), R"({"type":"utModulo.TListaModulo","id":1,"fields":{"FListaModulo":[)" +
                                      rowFor("2", "1") + "," + rowFor("3", "2") + "]}}");
}

// An empty list still writes its array field as []. A record with no children writes each
// nested-list field as [], neither null nor left out.
TEST(TransferWriter, EmptyListAndEmptyArrayFieldsAreEmptyArrays) {
  List empty(ClassId::TListaCliente);
  EXPECT_EQ(ClienteToJSON(&empty), R"({"type":"utCliente.TListaCliente","id":1,"fields":{"FListaCliente":[]}})");

  List clientes(ClassId::TListaCliente);
  clientes.Add();
  const std::string json = ClienteToJSON(&clientes);
  // Only the row's tail is checked: the last scalar field, then both nested-list fields empty.
  EXPECT_NE(json.find(R"("FLimite_Desconto":"","FEnderecoCliente":[],"FContatoCliente":[]}})"), std::string::npos)
      << json;

  List escalonados(ClassId::TListaEscalonado);
  Record& produto = escalonados.Add();
  // One nested TEscalonadoItens goes under the product. Its decimal comma stays plain text, and
  // its own FEscalonadoItens is written as [].
  escalonados.Add(produto, TEscalonado::FEscalonadoItens).Set(TEscalonadoItens::FValor, "9,90");
  EXPECT_NE(EscalonadoToJSON(&escalonados).find(R"("FValor":"9,90","FEscalonadoItens":[]}}]}}]}})"), std::string::npos);
}

// Ids as the devices expect them: depth first, in field order, one counter per conversion.
TEST(TransferWriter, IdsAreNumberedDepthFirstInFieldOrder) {
  // The first client has two addresses; the second has one address and one contact. Ids 1 to 7
  // then pin pre-order numbering: each parent comes before its children, children follow their
  // field order, and FEnderecoCliente comes before FContatoCliente.
  List lista(ClassId::TListaCliente);
  Record& first = lista.Add();
  lista.Add(first, TCliente::FEnderecoCliente);
  lista.Add(first, TCliente::FEnderecoCliente);
  Record& second = lista.Add();
  lista.Add(second, TCliente::FEnderecoCliente);
  lista.Add(second, TCliente::FContatoCliente);

  for (int run = 0; run < 2; ++run) {  // a second conversion starts again at 1
    rapidjson::Document doc;
    doc.Parse(ClienteToJSON(&lista).c_str());
    ASSERT_FALSE(doc.HasParseError());
    std::vector<std::pair<int, std::string>> seen;
    // This recursive generic lambda walks the parsed document in pre-order. It records each
    // object's id and type, then descends into every array-valued field in member order. It reads
    // id from every array element, which holds here because no null or ref element is written.
    auto walk = [&](auto&& self, const rapidjson::Value& v) -> void {
      seen.emplace_back(v["id"].GetInt(), v["type"].GetString());
      for (auto& m : v["fields"].GetObject())
        if (m.value.IsArray())
          for (auto& e : m.value.GetArray()) self(self, e);
    };
    walk(walk, doc);
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "utCliente.TListaCliente"},    {2, "utCliente.TCliente"}, {3, "utCliente.TEnderecoCliente"},
        {4, "utCliente.TEnderecoCliente"}, {5, "utCliente.TCliente"}, {6, "utCliente.TEnderecoCliente"},
        {7, "utCliente.TContatoCliente"}};
    EXPECT_EQ(seen, expected);
  }
}

// The second slot holds a null pointer and is written as JSON null. The third slot repeats a
// record already written, so only a ref with the type and its first id goes out. That id is 3: the
// list is 1, the purchase 2 and the item 3.
TEST(TransferWriter, EmptySlotIsNullAndASecondVisitIsARef) {
  List lista(ClassId::TListaCompra);
  Record& compra = lista.Add();
  Record& item = lista.Add(compra, TCompra::FItensCompra);
  item.Set(TItensCompra::FCd_Produto, "10");
  lista.Append(compra, TCompra::FItensCompra, nullptr);
  lista.Append(compra, TCompra::FItensCompra, &item);
  const std::string json = ToJSON(&lista);
  EXPECT_NE(json.find(R"("FCd_Estoque":""}},null,{"type":"utCompra.TItensCompra","ref":3}])"), std::string::npos)
      << json;
}

// The item contains itself through its own FEscalonadoItens. On the second visit the writer emits
// a ref to id 3 instead of descending again, so the output ends.
TEST(TransferWriter, AnObjectNestingItselfEndsInARef) {
  List lista(ClassId::TListaEscalonado);
  Record& item = lista.Add(lista.Add(), TEscalonado::FEscalonadoItens);
  lista.Append(item, TEscalonadoItens::FEscalonadoItens, &item);
  EXPECT_NE(
      EscalonadoToJSON(&lista).find(R"("FEscalonadoItens":[{"type":"utEscalonado.TEscalonadoItens","ref":3}]}}]}}]}})"),
      std::string::npos);
}

struct EscapeCase {
  const char* name;
  std::string text;
  std::string utf8;   // the JSON string written
  std::string ascii;  // the same with non-ASCII escaped
};

class TransferWriterEscaping : public ::testing::TestWithParam<EscapeCase> {};

// The text is stored as the list's only FValor, and the value is cut out of both outputs and
// compared. Ascii mode must also leave every byte below 0x80.
TEST_P(TransferWriterEscaping, TextIsKeptExactly) {
  const EscapeCase& c = GetParam();
  List lista(ClassId::TListaParametro);
  lista.Add().Set(TParametro::FValor, c.text);
  // FValor is the row's last field, so its value runs from just after the key to before the five
  // closing characters "}}]}}". These close the row's fields, the row, the array, the list's
  // fields and the list.
  auto valueOf = [](const std::string& json) {
    const std::string key = R"("FValor":)";
    const auto at = json.find(key) + key.size();
    return json.substr(at, json.size() - at - std::string("}}]}}").size());
  };
  EXPECT_EQ(valueOf(ParametroToJSON(&lista)), c.utf8);
  const std::string ascii = ParametroToJSON(&lista, Escape::Ascii);
  EXPECT_EQ(valueOf(ascii), c.ascii);
  for (unsigned char ch : ascii) EXPECT_LT(ch, 0x80);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TransferWriterEscaping,
    ::testing::Values(
        EscapeCase{"Blanks", "  Rua das Flores, 10  ", R"("  Rua das Flores, 10  ")", R"("  Rua das Flores, 10  ")"},
        EscapeCase{"Empty", "", R"("")", R"("")"},
        EscapeCase{"Accents", "São João – Ação", "\"São João – Ação\"",
                   R"("S\u00E3o Jo\u00E3o \u2013 A\u00E7\u00E3o")"},
        EscapeCase{"QuotesAndBackslash", R"(a"b\c/d)", R"("a\"b\\c/d")", R"("a\"b\\c/d")"},
        EscapeCase{"ControlCharacters", std::string("l1\r\nl2\tx\b\f\x01\x1f\x7f", 13),
                   "\"l1\\r\\nl2\\tx\\b\\f\\u0001\\u001F\x7f\"", "\"l1\\r\\nl2\\tx\\b\\f\\u0001\\u001F\x7f\""},
        EscapeCase{"NulByte", std::string("a\0b", 3), R"("a\u0000b")", R"("a\u0000b")"},
        EscapeCase{"OutsideTheBasicPlane", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\"", R"("\uD83D\uDE00")"},
        EscapeCase{"InvalidUtf8IsReplaced",
                   "a\xE9"
                   "b\xC3",
                   "\"a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD\"",
                   R"("a\uFFFDb\uFFFD")"},
        EscapeCase{"SurrogateEncodedInUtf8IsInvalid", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"",
                   R"("\uFFFD\uFFFD\uFFFD")"}),
    [](const auto& param) { return std::string(param.param.name); });

// WriteJSON appends after the text already in the string, and a null list appends null. A caller
// can therefore build a larger answer around the lists it writes.
TEST(TransferWriter, AppendsToTextAlreadyWritten) {
  List lista(ClassId::TListaModulo);
  for (int i = 0; i < 100; ++i)  // escaping outgrows the writer's first estimate of the size
    lista.Add().Set(TModulo::FDescricao, std::string(500, '"'));
  // Each quote escapes to two bytes, so 100 rows of 500 quotes give 100,000 bytes of escaped text.
  std::string answer = R"({"result":[)";
  WriteJSON(&lista, answer);
  answer += ",";
  WriteJSON(nullptr, answer);
  answer += "]}";
  EXPECT_EQ(answer, R"({"result":[)" + ModuloToJSON(&lista) + ",null]}");
}

// ToValue builds the list as rapidjson values in the document's allocator, and a null list becomes
// a Null value. The row still gets id 2, as in the text form, and its strings read back unescaped.
TEST(TransferWriter, GivesARapidJsonValueForDocumentsBuiltInMemory) {
  List lista(ClassId::TListaParametro);
  Record& p = lista.Add();
  p.Set(TParametro::FChave, "AO_USA_LOTE");
  p.Set(TParametro::FValor, "São \"S\"");
  rapidjson::Document answer;
  answer.SetObject();
  rapidjson::Value list, missing;
  ToValue(&lista, list, answer.GetAllocator());
  ToValue(nullptr, missing, answer.GetAllocator());
  EXPECT_TRUE(missing.IsNull());
  const rapidjson::Value& row = list["fields"]["FListaParametro"][0];
  EXPECT_STREQ(row["type"].GetString(), "utParametro.TParametro");
  EXPECT_EQ(row["id"].GetInt(), 2);
  EXPECT_STREQ(row["fields"]["FValor"].GetString(), "São \"S\"");
}

// Each misuse throws std::logic_error. The cases are a converter for another list class, a field
// of another class, a List of a class that is not a list, a record owned by another List, and a
// record of the wrong class for the slot.
TEST(TransferWriter, MisuseIsAProgrammingError) {
  List modulos(ClassId::TListaModulo);
  EXPECT_THROW(ClienteToJSON(&modulos), std::logic_error);
  Record& m = modulos.Add();
  EXPECT_THROW(m.Set(TCliente::FCd_Cliente, "1"), std::logic_error);
  EXPECT_THROW(List{ClassId::TModulo}, std::logic_error);  // not a list class
  List other(ClassId::TListaCliente);
  Record& foreign = other.Add();
  List clientes(ClassId::TListaCliente);
  EXPECT_THROW(clientes.Append(clientes.root(), TListaCliente::FListaCliente, &foreign), std::logic_error);
  clientes.root().slot(0).items.push_back(&foreign);  // around the checks of append()
  // The writer checks ownership again while converting, so a foreign record placed straight into
  // the slot is still refused.
  EXPECT_THROW(ClienteToJSON(&clientes), std::logic_error);
  clientes.root().slot(0).items.pop_back();
  // A TContatoCliente appended into FEnderecoCliente is refused because the record's class differs
  // from the slot's.
  EXPECT_THROW(clientes.Append(clientes.Add(), TCliente::FEnderecoCliente, &clientes.Create(ClassId::TContatoCliente)),
               std::logic_error);
}

}  // namespace
