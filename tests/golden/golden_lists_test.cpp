// The count, page and whole-list forms of every list of the logistics, warehouse, restaurant,
// collection and service order domains and of the product pictures, on the demo data (the docs'
// calls show one form of most of them).
#include "golden_server.h"

namespace {

using goldentest::Get;
using goldentest::GoldenCall;
using goldentest::PagedForms;
using ListsGolden = goldentest::GoldenTest;

// PagedForms of each list, in order.
std::vector<GoldenCall> FormsOf(const std::string& domain, const std::string& vCd_Operador,
                                std::initializer_list<const char*> lists) {
  std::vector<GoldenCall> calls;
  for (const char* list : lists)
    for (GoldenCall& call : PagedForms(domain, list, vCd_Operador)) calls.push_back(std::move(call));
  return calls;
}

// A list whose arguments carry one more text before vTipo: (vData, vCd_Operador, extra, vTipo,
// vInicio, vFim).
std::vector<GoldenCall> ExtraArgumentForms(const std::string& domain, const std::string& x,
                                           const std::string& vCd_Operador, const std::string& extra) {
  const std::string file = domain + "/GetLista" + x;
  const std::string method = "GetJSONLista" + x;
  return {Get(file + ".count", method, {"13/12/2026", vCd_Operador, extra, "T", "0", "0"}),
          Get(file + ".page", method, {"13/12/2026", vCd_Operador, extra, "I", "1", "2"}),
          Get(file + ".all", method, {"13/12/2026", vCd_Operador, extra, "X", "0", "0"})};
}

TEST_F(ListsGolden, Logistics) {
  LoadDemoData();
  ExpectGoldenCalls(
      FormsOf("logistics", "1",
              {"Transportadora", "VeiculoTransportadora", "ClienteLogistica", "FornecedorLogistica", "Logistica"}));
}

TEST_F(ListsGolden, Warehouse) {
  LoadDemoData();
  ExpectGoldenCalls(FormsOf("warehouse", "1",
                            {"Espelho_Entrada", "Codigo_Barra", "Cotacao_new", "Produtos_Cotacao_new",
                             "NrSerie_Cotacao_new", "Inventario", "Inventario_barra"}));
}

TEST_F(ListsGolden, Restaurant) {
  LoadDemoData();
  ExpectGoldenCalls(FormsOf("restaurant", "1",
                            {"Mesa", "Comanda", "ProdutoComplemento", "Produto_Restaurante",
                             "ImagemProduto_Restaurante", "Grupo_Restaurante", "Produto_Semana"}));
}

TEST_F(ListsGolden, Collection) {
  LoadDemoData();
  ExpectGoldenCalls(ExtraArgumentForms("collection", "Coleta", "1", "S"));
  ExpectGoldenCalls(FormsOf("collection", "1",
                            {"ColetaNota", "ColetaTipo", "ColetaProduto", "ColetaProdutoCliente", "ItemColetaResiduo",
                             "ItemColetaReciclado"}));
}

TEST_F(ListsGolden, ServiceOrders) {
  LoadDemoData();
  const std::string method = "GetJSONListaOrdemServico";  // (vData, vCd_Operador, vTipo, vCdOrdemServico, ...)
  ExpectGoldenCalls({Get("serviceorders/GetListaOrdemServico.count", method, {"13/12/2026", "2", "T", "", "0", "0"}),
                     Get("serviceorders/GetListaOrdemServico.page", method, {"13/12/2026", "2", "I", "", "1", "2"}),
                     Get("serviceorders/GetListaOrdemServico.all", method, {"13/12/2026", "2", "X", "", "0", "0"})});
  ExpectGoldenCalls(FormsOf("serviceorders", "2", {"OperadorTecnica"}));
}

TEST_F(ListsGolden, ProductPictures) {
  LoadDemoData();
  const std::string method = "GetJSONListaImagem_Produto";  // (vCd_Operador, vTipo, vInicio, vFim)
  ExpectGoldenCalls({Get("files/GetListaImagem_Produto.count", method, {"1", "T", "0", "0"}),
                     Get("files/GetListaImagem_Produto.page", method, {"1", "I", "1", "2"}),
                     Get("files/GetListaImagem_Produto.all", method, {"1", "X", "0", "0"})});
}

}  // namespace
