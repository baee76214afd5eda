// What the order upload, the cancellation and the quotation PDF send the ERP, on the demo data
// (docs/orders.md: a two-line quotation for client 10 by operator 1, the demo's quotation 900).
#include "golden_server.h"
#include "order_client.h"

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

// The upload's other forms on the order tests' own fixture (tests/orders): a quotation with products
// and a service, the same quotation again as an order that closes, a counter sale, a budget and a
// service control.
TEST_F(OrdersGolden, UploadOfEveryDocumentType) {
  Exec(orderstest::kFixture);
  orderstest::Pedido quotation;
  quotation.produtos = {{"P1", "2", "10"}, {"P2", "3", "5.25"}};
  quotation.servicos = {{"5", "1", "100"}};
  orderstest::Pedido order = quotation;
  order.codigoGestao = "101001";
  order.status = "E";
  order.encerrar = "S";
  orderstest::Pedido sale;
  sale.tipo = "V";
  sale.produtos = {{"P1", "1", "10", "55"}};
  orderstest::Pedido budget = quotation;
  budget.tipo = "O";
  budget.observacao = "entregar pela manhã";
  orderstest::Pedido control = quotation;
  control.tipo = "S";
  const std::string method = "%22SincronizarPedido%22/";
  ExpectGoldenCalls({
      {"orders/SincronizarPedido.quotation_with_service", method, orderstest::PedidoJSON({quotation})},
      {"orders/SincronizarPedido.order_closing", method, orderstest::PedidoJSON({order})},
      {"orders/SincronizarPedido.counter_sale", method, orderstest::PedidoJSON({sale})},
      {"orders/SincronizarPedido.budget", method, orderstest::PedidoJSON({budget})},
      {"orders/SincronizarPedido.service_control", method, orderstest::PedidoJSON({control})},
  });
  // A header the ERP refuses (client 99 does not exist): its document gets no lines, the call rolls back.
  orderstest::Pedido refused = quotation;
  refused.cliente = "99";
  ExpectGoldenCall({"orders/SincronizarPedido.refused_header", method, orderstest::PedidoJSON({refused})});
}

}  // namespace
