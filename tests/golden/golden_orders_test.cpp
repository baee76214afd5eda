// What the order upload, the cancellation and the quotation PDF send the ERP, on the demo data
// (docs/orders.md: a two-line quotation for client 10 by operator 1, the demo's quotation 900).
#include "golden_server.h"

namespace {

using goldentest::Get;
using OrdersGolden = goldentest::GoldenTest;

constexpr const char* kQuotation =
    R"({"type":"utPedido.TListaPedido","id":1,"fields":{"FListaPedido":[{"type":"utPedido.TPedido","id":2,)"
    R"("fields":{"FCd_Cliente":"10","FCd_Operador":"1","FCd_Forma_Pagto":"1","FCd_Tipo_Pagto":"1",)"
    R"("FTipo_Pedido":"C","FCd_Estoque":"1","FItensPedido":[)"
    R"({"type":"utPedido.TItensPedido","id":3,"fields":{"FCd_Produto":"4701","FQtd_Produto":"2","FVl_Unitario":"106","FCd_Contrato":"0"}},)"
    R"({"type":"utPedido.TItensPedido","id":4,"fields":{"FCd_Produto":"4702","FQtd_Produto":"5","FVl_Unitario":"15","FCd_Contrato":"0"}}],)"
    R"("FItensPedidoServico":[]}}]}})";

TEST_F(OrdersGolden, UploadCancellationAndPdf) {
  LoadDemoData();
  ExpectGoldenCalls({
      {"orders/SincronizarPedido.quotation", "%22SincronizarPedido%22/", kQuotation},
      Get("orders/GerarPDF.quotation", "GerarPDF", {"C", "900", "1", "1"}),
      Get("orders/CancelaPedido.quotation", "CancelaPedido", {"C", "900", "1", "3", "1", "cliente desistiu"}),
  });
}

}  // namespace
