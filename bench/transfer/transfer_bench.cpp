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

constexpr const char* kNames[] = {"Comercial de Alimentos São José Ltda", "Padaria Pão de Açúcar",
                                  "Mercearia Irmãos Conceição", "Farmácia Saúde & Vida ME",
                                  "Açougue Boi Gordo", "Distribuidora Nordeste Bebidas S/A"};
constexpr const char* kStreets[] = {"Rua Padre Cícero, 1234 - Sala 5", "Av. Conselheiro Aguiar, 4880",
                                    "Travessa São Sebastião, 12", "Rodovia BR-232, Km 14,5"};
constexpr const char* kDistricts[] = {"Boa Viagem", "Casa Amarela", "Jardim São Paulo", "Piedade"};
constexpr const char* kCities[] = {"Recife", "Jaboatão dos Guararapes", "Olinda", "Caruaru"};
constexpr const char* kContacts[] = {"Maria José da Conceição", "João Antônio Gonçalves",
                                     "Luíza Araújo", "Sérgio Magalhães"};

template <std::size_t N>
const char* pick(const char* const (&values)[N], std::size_t i) {
    return values[i % N];
}

std::unique_ptr<List> clientes(std::size_t count) {
    auto lista = std::make_unique<List>(ClassId::TListaCliente);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string code = std::to_string(10000 + i);
        Record& c = lista->add();
        c.set(TCliente::FCd_Cliente, code);
        c.set(TCliente::FCd_Categoria, "3");
        c.set(TCliente::FDs_Categoria, "Varejo - Alimentação");
        c.set(TCliente::FNome_Cliente, pick(kNames, i));
        c.set(TCliente::FApelido, pick(kNames, i + 1));
        c.set(TCliente::FCPF, "12.345.678/0001-" + std::to_string(10 + i % 90));
        c.set(TCliente::FTelefone, "(81) 3325-" + std::to_string(1000 + i % 9000));
        c.set(TCliente::FCelular, "(81) 99876-" + std::to_string(1000 + i % 9000));
        c.set(TCliente::FEmail, "compras" + code + "@exemplo.com.br");
        c.set(TCliente::FConsumidorFinal, i % 3 == 0 ? "S" : "N");
        c.set(TCliente::FTabela_Preco, "1");
        c.set(TCliente::FLimite_Desconto, "5,00");
        for (int a = 0; a < 2; ++a) {
            Record& e = lista->add(c, TCliente::FEnderecoCliente);
            e.set(TEnderecoCliente::FCd_Endereco, std::to_string(a + 1));
            e.set(TEnderecoCliente::FCd_Cliente, code);
            e.set(TEnderecoCliente::FDs_Endereco, pick(kStreets, i + a));
            e.set(TEnderecoCliente::FBairro, pick(kDistricts, i + a));
            e.set(TEnderecoCliente::FCidade, pick(kCities, i + a));
            e.set(TEnderecoCliente::FCEP, "51020-" + std::to_string(100 + i % 900));
            e.set(TEnderecoCliente::FEstado, "PE");
            e.set(TEnderecoCliente::FPonto_Ref, "Próximo à padaria, em frente ao nº 40");
            e.set(TEnderecoCliente::FTp_Endereco, a == 0 ? "E" : "C");
            e.set(TEnderecoCliente::FDs_Tipo_Endereco, a == 0 ? "Entrega" : "Cobrança");
        }
        Record& k = lista->add(c, TCliente::FContatoCliente);
        k.set(TContatoCliente::FCd_Contato, "1");
        k.set(TContatoCliente::FCd_Cliente, code);
        k.set(TContatoCliente::FNo_Contato, pick(kContacts, i));
        k.set(TContatoCliente::FTelefone, "(81) 3325-4455");
        k.set(TContatoCliente::FRamal, "");
        k.set(TContatoCliente::FEmail, "contato" + code + "@exemplo.com.br");
    }
    return lista;
}

std::unique_ptr<List> pedidos(std::size_t count) {
    auto lista = std::make_unique<List>(ClassId::TListaPedido);
    for (std::size_t i = 0; i < count; ++i) {
        Record& p = lista->add();
        p.set(TPedido::FCd_Venda, std::to_string(i + 1));
        p.set(TPedido::FCd_Cliente, std::to_string(10000 + i));
        p.set(TPedido::FData, "12/12/2026 14:35:20");
        p.set(TPedido::FCd_Operador, "17");
        p.set(TPedido::FCd_Forma_Pagto, "2");
        p.set(TPedido::FCd_Tipo_Pagto, "1");
        p.set(TPedido::FVl_Total, "1.234,56");
        p.set(TPedido::FObservacao, "Entregar pela manhã; cliente pede nota com CNPJ atualizado.");
        p.set(TPedido::FCd_Estoque, "1");
        p.set(TPedido::FTipo_Pedido, "P");
        p.set(TPedido::FStatus, "A");
        p.set(TPedido::FEncerrarPedido, "S");
        for (int n = 0; n < 8; ++n) {
            Record& item = lista->add(p, TPedido::FItensPedido);
            item.set(TItensPedido::FCd_Venda, std::to_string(i + 1));
            item.set(TItensPedido::FCd_Produto, std::to_string(5000 + n * 37 + i % 11));
            item.set(TItensPedido::FQtd_Produto, std::to_string(1 + n) + ",000");
            item.set(TItensPedido::FVl_Unitario, "12,90");
            item.set(TItensPedido::FObservacao, n % 3 == 0 ? "Sem cebola, embalagem à parte" : "");
            item.set(TItensPedido::FTp_Contrato, "N");
        }
        Record& s = lista->add(p, TPedido::FItensPedidoServico);
        s.set(TItensPedidoServico::FCd_Venda, std::to_string(i + 1));
        s.set(TItensPedidoServico::FCd_Servico, "3");
        s.set(TItensPedidoServico::FQtd_Servico, "1");
        s.set(TItensPedidoServico::FVl_Unitario, "35,00");
        s.set(TItensPedidoServico::FObservacao, "Instalação no local");
    }
    return lista;
}

// The same envelope through RapidJSON's own writer: the baseline the writer is measured against.
class BareWriter {
public:
    explicit BareWriter(rapidjson::StringBuffer& out) : writer_(out) {}

    void object(const Record& r) {
        const ClassDef& def = r.def();
        writer_.StartObject();
        writer_.Key("type", 4);
        writer_.String(def.type.data(), static_cast<rapidjson::SizeType>(def.type.size()));
        writer_.Key("id", 2);
        writer_.Uint(++id_);
        writer_.Key("fields", 6);
        writer_.StartObject();
        for (std::size_t i = 0; i < def.fields.size(); ++i) {
            writer_.Key(def.fields[i].name.data(),
                        static_cast<rapidjson::SizeType>(def.fields[i].name.size()));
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
    unsigned id_ = 0;
};

const List& clientList() {
    static const auto lista = clientes(5000);
    return *lista;
}

void BM_WriteClientList(benchmark::State& state) {
    const List& lista = clientList();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string json = ClienteToJSON(&lista);
        bytes = json.size();
        benchmark::DoNotOptimize(json.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteClientList)->Unit(benchmark::kMillisecond);

void BM_WriteClientListAscii(benchmark::State& state) {
    const List& lista = clientList();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string json = ClienteToJSON(&lista, Escape::Ascii);
        bytes = json.size();
        benchmark::DoNotOptimize(json.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteClientListAscii)->Unit(benchmark::kMillisecond);

void BM_WriteClientListBareRapidJSON(benchmark::State& state) {
    const List& lista = clientList();
    {  // the baseline must emit exactly what the writer emits
        rapidjson::StringBuffer out;
        BareWriter(out).object(lista.root());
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
    const List& lista = clientList();
    const std::size_t size = ClienteToJSON(&lista).size();
    for (auto _ : state) {
        rapidjson::StringBuffer out(nullptr, size + 1);
        BareWriter(out).object(lista.root());
        benchmark::DoNotOptimize(out.GetString());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WriteClientListBareRapidJSONPresized)->Unit(benchmark::kMillisecond);

void BM_ReadOrderUpload(benchmark::State& state) {
    const std::string json = toJSON(pedidos(500).get());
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
