// Each named converter works on its own list class and no other.
#include <gtest/gtest.h>

#include <string>

#include "transfer/converters.h"

namespace {

using namespace transfer;

// A list-to-JSON converter under test: its name for the failure trace, the function, and the one
// list class it accepts.
struct Writer {
  const char* name;
  std::string (*convert)(const List*, Escape);
  ClassId list;
};

// A JSON-to-list converter under test with the list class it must produce.
struct Reader {
  const char* name;
  std::unique_ptr<List> (*convert)(std::string_view);
  ClassId list;
};

// The count of rows is asserted below, so adding or removing a row means changing that number too.
const Writer kWriters[] = {
    {"OperadorToJSON", &transfer::OperadorToJSON, ClassId::TListaOperador},
    {"ModuloToJSON", &transfer::ModuloToJSON, ClassId::TListaModulo},
    {"DadosBasicoToJSON", &transfer::DadosBasicoToJSON, ClassId::TListaDadosBasico},
    {"ParametroToJSON", &transfer::ParametroToJSON, ClassId::TListaParametro},
    {"ClienteToJSON", &transfer::ClienteToJSON, ClassId::TListaCliente},
    {"ProdutoToJSON", &transfer::ProdutoToJSON, ClassId::TListaProduto},
    {"ContratoProdutoToJSON", &transfer::ContratoProdutoToJSON, ClassId::TListaContratoProduto},
    {"PagamentoToJSON", &transfer::PagamentoToJSON, ClassId::TListaPagamento},
    {"ServicoToJSON", &transfer::ServicoToJSON, ClassId::TListaServico},
    {"DinamicoToJSON", &transfer::DinamicoToJSON, ClassId::TListaDinamico},
    {"EscalonadoToJSON", &transfer::EscalonadoToJSON, ClassId::TListaEscalonado},
    {"Historico_PedidoToJSON", &transfer::Historico_PedidoToJSON, ClassId::TListaHistorico_Pedido},
    {"EstoqueToJSON", &transfer::EstoqueToJSON, ClassId::TListaEstoque},
    {"Tabela_PrecoToJSON", &transfer::Tabela_PrecoToJSON, ClassId::TListaTabela_Preco},
    {"Grupo_ProdutoToJSON", &transfer::Grupo_ProdutoToJSON, ClassId::TListaGrupo_Produto},
    {"Imagem_ProdutoToJSON", &transfer::Imagem_ProdutoToJSON, ClassId::TListaImagem_Produto},
    {"Historico_ItensToJSON", &transfer::Historico_ItensToJSON, ClassId::TListaHistorico_Itens},
    {"StatusCancelaToJSON", &transfer::StatusCancelaToJSON, ClassId::TListaStatusCancela},
    {"Espelho_EntradaToJSON", &transfer::Espelho_EntradaToJSON, ClassId::TListaEspelho_Entrada},
    {"Codigo_BarraToJSON", &transfer::Codigo_BarraToJSON, ClassId::TListaCodigo_Barra},
    {"Cotacao_newToJSON", &transfer::Cotacao_newToJSON, ClassId::TListaCotacao_new},
    {"Produtos_Cotacao_newToJSON", &transfer::Produtos_Cotacao_newToJSON, ClassId::TListaProdutos_Cotacao_new},
    {"NrSerie_Cotacao_newToJSON", &transfer::NrSerie_Cotacao_newToJSON, ClassId::TListaNrSerie_Cotacao_new},
    {"ColetaProdutoClienteToJSON", &transfer::ColetaProdutoClienteToJSON, ClassId::TListaColetaProdutoCliente},
    {"ItemColetaResiduoToJSON", &transfer::ItemColetaResiduoToJSON, ClassId::TListaItemColetaResiduo},
    {"ItemColetaRecicladoToJSON", &transfer::ItemColetaRecicladoToJSON, ClassId::TListaItemColetaReciclado},
    {"ColetaToJSON", &transfer::ColetaToJSON, ClassId::TListaColeta},
    {"ColetaNotaToJSON", &transfer::ColetaNotaToJSON, ClassId::TListaColetaNota},
    {"ColetaTipoToJSON", &transfer::ColetaTipoToJSON, ClassId::TListaColetaTipo},
    {"ColetaProdutoToJSON", &transfer::ColetaProdutoToJSON, ClassId::TListaColetaProduto},
    {"InventarioToJSON", &transfer::InventarioToJSON, ClassId::TListaInventario},
    {"Inventario_barraToJSON", &transfer::Inventario_barraToJSON, ClassId::TListaInventario_barra},
    {"OrdemServicoToJSON", &transfer::OrdemServicoToJSON, ClassId::TListaOrdemServico},
    {"OperadorTecnicaToJSON", &transfer::OperadorTecnicaToJSON, ClassId::TListaOperadorTecnica},
    {"TransportadoraToJSON", &transfer::TransportadoraToJSON, ClassId::TListaTransportadora},
    {"LogisticaToJSON", &transfer::LogisticaToJSON, ClassId::TListaLogistica},
    {"FornecedorToJSON", &transfer::FornecedorToJSON, ClassId::TListaFornecedor},
    {"VeiculoTransportadoraToJSON", &transfer::VeiculoTransportadoraToJSON, ClassId::TListaVeiculoTransportadora},
    {"ComandaToJSON", &transfer::ComandaToJSON, ClassId::TListaComanda},
    {"MesaToJSON", &transfer::MesaToJSON, ClassId::TListaMesa},
    {"ProdutoComplementoToJSON", &transfer::ProdutoComplementoToJSON, ClassId::TListaProdutoComplemento},
    {"Produto_SemanaToJSON", &transfer::Produto_SemanaToJSON, ClassId::TListaProduto_Semana},
};

// Some classes appear in both tables, such as TListaOrdemServico and TListaLogistica, each with
// its own writer and reader.
const Reader kReaders[] = {
    {"JSONToPedido", &transfer::JSONToPedido, ClassId::TListaPedido},
    {"JSONToEspelho_Preenchido", &transfer::JSONToEspelho_Preenchido, ClassId::TListaEspelho_Preenchido},
    {"JSONToSincronizaConfSaida", &transfer::JSONToSincronizaConfSaida, ClassId::TListaSincronizaConfSaida},
    {"JSONToColetaConferido", &transfer::JSONToColetaConferido, ClassId::TListaColetaConferido},
    {"JSONToInventario_conferido", &transfer::JSONToInventario_conferido, ClassId::TListaInventario_conferido},
    {"JSONToOrdemServico", &transfer::JSONToOrdemServico, ClassId::TListaOrdemServico},
    {"JSONToLogistica", &transfer::JSONToLogistica, ClassId::TListaLogistica},
    {"JSONToLogistica_Ausencia", &transfer::JSONToLogistica_Ausencia, ClassId::TListaLogistica_Ausencia},
    {"JSONToKM_Informado", &transfer::JSONToKM_Informado, ClassId::TListaKM_Informado},
    {"JSONToCompra", &transfer::JSONToCompra, ClassId::TListaCompra},
    {"JSONToLancamento", &transfer::JSONToLancamento, ClassId::TListaLancamento},
    {"JSONToControleClienteComanda", &transfer::JSONToControleClienteComanda, ClassId::TListaControleClienteComanda},
    {"JSONToFechamentoRestaurante", &transfer::JSONToFechamentoRestaurante, ClassId::TListaFechamentoRestaurante},
    {"JSONToFotos", &transfer::JSONToFotos, ClassId::TListaFotos},
};

// Builds the smallest document of a list class from its definition: for type "T" with first field
// "l" it gives {"type":"T","id":1,"fields":{"l":[]}}.
std::string EmptyList(ClassId list) {
  const ClassDef& def = ClassDefOf(list);
  return R"({"type":")" + std::string(def.type) + R"(","id":1,"fields":{")" + std::string(def.fields[0].name) +
         R"(":[]}})";
}

TEST(TransferConverters, EveryListConverterWritesItsListOnly) {
  ASSERT_EQ(std::size(kWriters), 42u);
  for (const Writer& w : kWriters) {
    // SCOPED_TRACE tags every failure inside the loop with the converter's name.
    SCOPED_TRACE(w.name);
    // A null list pointer writes the JSON literal null.
    EXPECT_EQ(w.convert(nullptr, Escape::Utf8), "null");
    List lista(w.list);
    // An empty list of the right class must match EmptyList byte for byte, which pins the type
    // name, the id 1 and the first field as an empty array.
    EXPECT_EQ(w.convert(&lista, Escape::Utf8), EmptyList(w.list));
    // The other class is TListaModulo, or TListaOperador for the Modulo writer itself, so it
    // always differs from the one under test.
    const ClassId other = w.list == ClassId::TListaModulo ? ClassId::TListaOperador : ClassId::TListaModulo;
    List wrong(other);
    EXPECT_THROW(w.convert(&wrong, Escape::Utf8), std::logic_error);
  }
}

TEST(TransferConverters, EveryUploadConverterReadsItsListOnly) {
  ASSERT_EQ(std::size(kReaders), 14u);
  for (const Reader& r : kReaders) {
    SCOPED_TRACE(r.name);
    // The literal null reads back as no list.
    EXPECT_EQ(r.convert("null"), nullptr);
    // Reading its own class's empty document must give a list of that class with no items.
    auto lista = r.convert(EmptyList(r.list));
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->listClass(), r.list);
    EXPECT_TRUE(lista->items().empty());
    // As with the writers, TListaPedido is swapped for TListaCompra so the class always differs.
    const ClassId other = r.list == ClassId::TListaPedido ? ClassId::TListaCompra : ClassId::TListaPedido;
    // A document of another class is refused with ReadError, not read into the wrong list.
    EXPECT_THROW(r.convert(EmptyList(other)), ReadError);
  }
}

}  // namespace
