// Upload of 50 quotations of 20 product lines each over HTTP, against the same procedure calls, totals
// and instalments made directly over ODBC in one transaction: milliseconds per order and the ratio.
//
// Needs the stand-in cluster: scripts/erp-cluster.sh start && source .state/erp/env, then
//   build/bench/orders/orders_bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "db/query.h"
#include "db/stored_proc.h"
#include "db/transaction.h"
#include "order_client.h"
#include "orders/orders.h"

namespace {

// Both the uploaded JSON body and Direct use these counts, so the two ways do the same work, and
// the per-order figures divide by kOrders.
constexpr int kOrders = 50;
constexpr int kLines = 20;

// Wall time of one run of the work on the steady clock, in milliseconds.
double Millis(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The procedure calls of one upload of new quotations, made by hand.
void Direct(db::Connection& connection) {
  // The five procedures are prepared once, and their parameters are set again for each of the 50
  // orders.
  db::StoredProc pedido(connection), itens(connection), grade(connection), imposto(connection), vencimento(connection);
  pedido.Prepare("PCK_GESTAO_WEB.P_GERA_PEDIDO");
  itens.Prepare("PCK_GESTAO_WEB.P_GERA_ITENS_PEDIDO");
  grade.Prepare("P_ATUALIZA_GRADE_ACRESCIMO");
  imposto.Prepare("PCK_FISCAL.P_CALCULA_IMPOSTO");
  vencimento.Prepare("PCK_FINANCEIRO.P_GERA_VENCIMENTO");
  db::Transaction transaction(connection);
  for (int o = 0; o < kOrders; ++o) {
    pedido.SetText(0, "C");
    pedido.SetText(1, "10");
    pedido.SetText(3, "3");
    pedido.SetInteger(4, 0);
    pedido.SetText(11, "1");
    pedido.SetText(17, "1");
    pedido.SetText(22, "2");
    pedido.Execute();
    // The new quotation's code comes from parameter 13 after the call and feeds the items, grade,
    // taxes, totals and payment query of the same order.
    const std::string code = db::RenderForDevice(pedido.Get(13));
    for (int l = 0; l < kLines; ++l) {
      itens.SetText(0, "C");
      itens.SetText(1, code);
      // Odd lines get P1 and even lines P2, as in the upload body built in main.
      itens.SetText(2, l % 2 ? "P1" : "P2");
      itens.SetText(3, "2");
      itens.SetText(4, "10");
      itens.Execute();
    }
    grade.SetText(0, code);
    grade.SetInteger(1, 0);
    grade.SetText(2, "COTACAO");
    grade.SetText(3, "3");
    grade.Execute();
    // Taxes are calculated twice per order, once for each of the two kinds.
    for (const char* kind : {"COTACAO-P", "COTACAO-S"}) {
      imposto.SetText(0, kind);
      imposto.SetText(1, code);
      imposto.SetInteger(2, 0);
      imposto.SetText(3, "3");
      imposto.Execute();
    }
    orders::AtualizaValoresTabelas(connection, "C", code);
    db::Query payment(connection);
    payment.Open(
        "SELECT C.CD_FORMA_PAGTO, C.CD_TIPO_PAGTO, C.CD_TRANSPORTADORA, C.VL_FRETE,"
        " TO_CHAR(SYSDATE + F.ENTRADA, 'DD/MM/RRRR') DT_ENTRADA FROM COTACAO C INNER JOIN"
        " FORMAS_DE_PAGAMENTO F ON C.CD_FORMA_PAGTO = F.CD_FORMA_PAGTO WHERE C.CD_COTACAO = '" +
        code + "'");
    // Row 0's DT_ENTRADA, today plus the payment form's ENTRADA days, becomes the date passed to
    // the instalment procedure.
    vencimento.SetInteger(0, 1);
    vencimento.SetInteger(1, 2);
    vencimento.SetText(2, payment.row(0).Text("DT_ENTRADA"));
    vencimento.SetText(3, "");
    vencimento.SetFloat(4, 0);
    vencimento.SetText(5, code);
    vencimento.SetInteger(6, 0);
    vencimento.SetText(7, "C");
    vencimento.Execute();
  }
  transaction.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  // Defaults to 5 rounds; a value of 0 or a non-number gives 1.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  auto server = orderstest::StartServer();
  rpctest::HttpClient client(server->http());
  std::vector<orderstest::Pedido> pedidos(kOrders);
  for (orderstest::Pedido& p : pedidos)
    for (int l = 0; l < kLines; ++l) p.produtos.push_back({l % 2 ? "P1" : "P2", "2", "10"});
  const std::string body = orderstest::PedidoJSON(pedidos);
  auto connection = server->erp().Connect();

  std::vector<double> http, direct;
  // Runs rounds + 1 times, HTTP first and then direct in each round; round 0 is timed but its
  // times are dropped.
  for (int r = 0; r < rounds + 1; ++r) {  // the first round warms up
    const double h = Millis([&] {
      // A false result aborts the run, so nothing is printed for a failed upload.
      if (!orderstest::Upload(client, body).result) std::abort();
    });
    const double d = Millis([&] { Direct(*connection); });
    if (r == 0) continue;
    http.push_back(h);
    direct.push_back(d);
  }
  std::sort(http.begin(), http.end());
  std::sort(direct.begin(), direct.end());
  // The median is the element at size / 2, for example index 2 of 5 sorted times; a 1000 ms median
  // gives 1000 / 50 = 20 ms per order.
  const double h = http[http.size() / 2] / kOrders, d = direct[direct.size() / 2] / kOrders;
  std::printf("%d orders x %d lines, median of %d rounds: upload %.2f ms/order, direct %.2f ms/order, ratio %.2f\n",
              kOrders, kLines, rounds, h, d, h / d);
  return 0;
}
