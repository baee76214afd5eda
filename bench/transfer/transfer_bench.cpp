// Speed of the transfer JSON: writing a large client list, reading a large order upload, and the
// writer against a bare RapidJSON writer emitting the same bytes.
#include <benchmark/benchmark.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "transfer/converters.h"

namespace {

using namespace transfer;

// The names and addresses carry accented letters and symbols, so the writers handle more than
// plain ASCII text.
constexpr const char* kNames[] = {"Comercial de Alimentos São José Ltda",
                                  "Padaria Pão de Açúcar",
                                  "Mercearia Irmãos Conceição",
                                  "Farmácia Saúde & Vida ME",
                                  "Açougue Boi Gordo",
                                  "Distribuidora Nordeste Bebidas S/A"};
constexpr const char* kStreets[] = {"Rua Padre Cícero, 1234 - Sala 5", "Av. Conselheiro Aguiar, 4880",
                                    "Travessa São Sebastião, 12", "Rodovia BR-232, Km 14,5"};
constexpr const char* kDistricts[] = {"Boa Viagem", "Casa Amarela", "Jardim São Paulo", "Piedade"};
constexpr const char* kCities[] = {"Recife", "Jaboatão dos Guararapes", "Olinda", "Caruaru"};
constexpr const char* kContacts[] = {"Maria José da Conceição", "João Antônio Gonçalves", "Luíza Araújo",
                                     "Sérgio Magalhães"};

// Cycles through a table by index: with six names, i = 7 picks kNames[1].
template <std::size_t N>
const char* Pick(const char* const (&values)[N], std::size_t i) {
  return values[i % N];
}

// Each client adds four records: itself, two addresses and one contact. The 5000 clients of
// ClientList therefore give 20,000 records under the root.
std::unique_ptr<List> Clientes(std::size_t count) {
  auto lista = std::make_unique<List>(ClassId::TListaCliente);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string code = std::to_string(10000 + i);
    Record& c = lista->Add();
    c.Set(TCliente::FCd_Cliente, code);
    c.Set(TCliente::FCd_Categoria, "3");
    c.Set(TCliente::FDs_Categoria, "Varejo - Alimentação");
    c.Set(TCliente::FNome_Cliente, Pick(kNames, i));
    // Shifted by one, so a client's nickname is the next client's name.
    c.Set(TCliente::FApelido, Pick(kNames, i + 1));
    // i % 90 keeps the suffix between 10 and 99, always two digits.
    c.Set(TCliente::FCPF, "12.345.678/0001-" + std::to_string(10 + i % 90));
    // 1000 + i % 9000 stays within 1000..9999, always four digits.
    c.Set(TCliente::FTelefone, "(81) 3325-" + std::to_string(1000 + i % 9000));
    c.Set(TCliente::FCelular, "(81) 99876-" + std::to_string(1000 + i % 9000));
    c.Set(TCliente::FEmail, "compras" + code + "@exemplo.com.br");
    c.Set(TCliente::FConsumidorFinal, i % 3 == 0 ? "S" : "N");
    c.Set(TCliente::FTabela_Preco, "1");
    c.Set(TCliente::FLimite_Desconto, "5,00");
    // Address 1 is the delivery type E and address 2 the billing type C. Street, district and city
    // are picked with i + a, so the two addresses differ.
    for (int a = 0; a < 2; ++a) {
      Record& e = lista->Add(c, TCliente::FEnderecoCliente);
      e.Set(TEnderecoCliente::FCd_Endereco, std::to_string(a + 1));
      e.Set(TEnderecoCliente::FCd_Cliente, code);
      e.Set(TEnderecoCliente::FDs_Endereco, Pick(kStreets, i + a));
      e.Set(TEnderecoCliente::FBairro, Pick(kDistricts, i + a));
      e.Set(TEnderecoCliente::FCidade, Pick(kCities, i + a));
      e.Set(TEnderecoCliente::FCEP, "51020-" + std::to_string(100 + i % 900));
      e.Set(TEnderecoCliente::FEstado, "PE");
      e.Set(TEnderecoCliente::FPonto_Ref, "Próximo à padaria, em frente ao nº 40");
      e.Set(TEnderecoCliente::FTp_Endereco, a == 0 ? "E" : "C");
      e.Set(TEnderecoCliente::FDs_Tipo_Endereco, a == 0 ? "Entrega" : "Cobrança");
    }
    Record& k = lista->Add(c, TCliente::FContatoCliente);
    k.Set(TContatoCliente::FCd_Contato, "1");
    k.Set(TContatoCliente::FCd_Cliente, code);
    k.Set(TContatoCliente::FNo_Contato, Pick(kContacts, i));
    k.Set(TContatoCliente::FTelefone, "(81) 3325-4455");
    k.Set(TContatoCliente::FRamal, "");
    k.Set(TContatoCliente::FEmail, "contato" + code + "@exemplo.com.br");
  }
  return lista;
}

// Each order holds 8 product items and one service item. The 500 orders of BM_ReadOrderUpload give
// 5000 records besides the root.
std::unique_ptr<List> Pedidos(std::size_t count) {
  auto lista = std::make_unique<List>(ClassId::TListaPedido);
  for (std::size_t i = 0; i < count; ++i) {
    Record& p = lista->Add();
    p.Set(TPedido::FCd_Venda, std::to_string(i + 1));
    p.Set(TPedido::FCd_Cliente, std::to_string(10000 + i));
    p.Set(TPedido::FData, "12/12/2026 14:35:20");
    p.Set(TPedido::FCd_Operador, "17");
    p.Set(TPedido::FCd_Forma_Pagto, "2");
    p.Set(TPedido::FCd_Tipo_Pagto, "1");
    p.Set(TPedido::FVl_Total, "1.234,56");
    p.Set(TPedido::FObservacao, "Entregar pela manhã; cliente pede nota com CNPJ atualizado.");
    p.Set(TPedido::FCd_Estoque, "1");
    p.Set(TPedido::FTipo_Pedido, "P");
    p.Set(TPedido::FStatus, "A");
    p.Set(TPedido::FEncerrarPedido, "S");
    for (int n = 0; n < 8; ++n) {
      Record& item = lista->Add(p, TPedido::FItensPedido);
      item.Set(TItensPedido::FCd_Venda, std::to_string(i + 1));
      // Product codes spread over 5000 + n × 37 + i % 11, from 5000 up to 5269 for n = 7 and i %
      // 11 = 10.
      item.Set(TItensPedido::FCd_Produto, std::to_string(5000 + n * 37 + i % 11));
      item.Set(TItensPedido::FQtd_Produto, std::to_string(1 + n) + ",000");
      item.Set(TItensPedido::FVl_Unitario, "12,90");
      item.Set(TItensPedido::FObservacao, n % 3 == 0 ? "Sem cebola, embalagem à parte" : "");
      item.Set(TItensPedido::FTp_Contrato, "N");
    }
    Record& s = lista->Add(p, TPedido::FItensPedidoServico);
    s.Set(TItensPedidoServico::FCd_Venda, std::to_string(i + 1));
    s.Set(TItensPedidoServico::FCd_Servico, "3");
    s.Set(TItensPedidoServico::FQtd_Servico, "1");
    s.Set(TItensPedidoServico::FVl_Unitario, "35,00");
    s.Set(TItensPedidoServico::FObservacao, "Instalação no local");
  }
  return lista;
}

// The same envelope through RapidJSON's own writer: the baseline the writer is measured against.
class BareWriter {
 public:
  explicit BareWriter(rapidjson::StringBuffer& out) : writer_(out) {}

  // Writes a record and, recursively, every child: the type, an id, then the fields in the class's
  // order. A Text field becomes a string; any other kind becomes an array of child objects.
  void object(const Record& r) {
    const ClassDef& def = r.def();
    writer_.StartObject();
    writer_.Key("type", 4);
    writer_.String(def.type.data(), static_cast<rapidjson::SizeType>(def.type.size()));
    writer_.Key("id", 2);
    // The pre-increment numbers records from 1 in the order they are started, so a parent gets its
    // id before its children. BM_WriteClientListBareRapidJSON checks that this yields
    // ClienteToJSON's exact bytes.
    writer_.Uint(++id_);
    writer_.Key("fields", 6);
    writer_.StartObject();
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
      writer_.Key(def.fields[i].name.data(), static_cast<rapidjson::SizeType>(def.fields[i].name.size()));
      const Record::Slot& slot = r.slot(i);
      if (def.fields[i].kind == FieldKind::Text) {
        writer_.String(slot.text.data(), static_cast<rapidjson::SizeType>(slot.text.size()));
        continue;
      }
      writer_.StartArray();
      for (const Record* item : slot.items) object(*item);
      writer_.EndArray();
    }
    writer_.EndObject();
    writer_.EndObject();
  }

 private:
  rapidjson::Writer<rapidjson::StringBuffer> writer_;
  // Belongs to the writer instance, so each fresh BareWriter starts numbering again at 1.
  unsigned id_ = 0;
};

const List& ClientList() {
  // Built once on first use and shared by every writing benchmark, outside their timed loops.
  static const auto lista = Clientes(5000);
  return *lista;
}

void BM_WriteClientList(benchmark::State& state) {
  const List& lista = ClientList();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The size of the last iteration's output becomes the per-iteration byte count.
    std::string json = ClienteToJSON(&lista);
    bytes = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  // Shows the JSON size as a counter next to the timing.
  state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteClientList)->Unit(benchmark::kMillisecond);

void BM_WriteClientListAscii(benchmark::State& state) {
  const List& lista = ClientList();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The list and loop are the same as BM_WriteClientList with only the escape mode changed, so
    // the two times compare directly.
    std::string json = ClienteToJSON(&lista, Escape::Ascii);
    bytes = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteClientListAscii)->Unit(benchmark::kMillisecond);

void BM_WriteClientListBareRapidJSON(benchmark::State& state) {
  const List& lista = ClientList();
  {  // the baseline must emit exactly what the writer emits
    rapidjson::StringBuffer out;
    BareWriter(out).object(lista.root());
    // Compared once before timing. On a mismatch the benchmark is skipped rather than timing a
    // baseline that emits different bytes.
    if (std::string(out.GetString(), out.GetSize()) != ClienteToJSON(&lista)) {
      state.SkipWithError("the bare writer's bytes differ");
      return;
    }
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    rapidjson::StringBuffer out;
    BareWriter(out).object(lista.root());
    bytes = out.GetSize();
    benchmark::DoNotOptimize(out.GetString());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteClientListBareRapidJSON)->Unit(benchmark::kMillisecond);

// The same with the buffer allocated at its final size up front, as the writer does for itself.
void BM_WriteClientListBareRapidJSONPresized(benchmark::State& state) {
  const List& lista = ClientList();
  // The writer's own output size serves as the byte count. BM_WriteClientListBareRapidJSON checks
  // that it equals the bare writer's.
  const std::size_t size = ClienteToJSON(&lista).size();
  for (auto _ : state) {
    // The extra byte holds the terminator RapidJSON's GetString appends, so the buffer does not
    // grow inside the loop.
    rapidjson::StringBuffer out(nullptr, size + 1);
    BareWriter(out).object(lista.root());
    benchmark::DoNotOptimize(out.GetString());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WriteClientListBareRapidJSONPresized)->Unit(benchmark::kMillisecond);

void BM_ReadOrderUpload(benchmark::State& state) {
  // The body is built and written once outside the loop; each iteration only parses it.
  const std::string json = ToJSON(Pedidos(500).get());
  for (auto _ : state) {
    auto lista = JSONToPedido(json);
    benchmark::DoNotOptimize(lista.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
  state.counters["json_bytes"] = static_cast<double>(json.size());
}
BENCHMARK(BM_ReadOrderUpload)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
