// The stored totals an upload recomputes: freight sign per document type, banker's rounding of the net
// total, the service control left alone.
#include <gtest/gtest.h>

#include "order_client.h"

namespace {

using namespace orderstest;

// One upload case: a seed that inserts an existing document, a resend of it with the given type
// and code, and a query whose single value must equal expected.
struct TotalCase {
  const char* name;
  const char* seed;  // the existing document the upload resends
  const char* tipo;
  const char* code;
  std::vector<Produto> produtos;
  const char* total;  // native query of the stored net total
  const char* expected;
};

// Worked numbers, for one P2 line worth 100 (no taxes) and freight 50. Collected ('C') gives 100 −
// 50 = 50, and delivered gives 100 + 50 = 150. With freight −50, a quotation still gives 50
// collected and 150 delivered, with NULL counted as delivered. A budget or counter sale adds −50
// as stored and gets 50. For half-cent rounding, 10 + 0.125 = 10.125 gives 10.12 and 10 + 0.375 =
// 10.375 gives 10.38.
TEST(OrderTotals, NetTotalsOfResentDocuments) {
  const TotalCase cases[] = {
      {"quotation collected by the client: freight taken off",
       "INSERT INTO cotacao (cd_cotacao, cd_cliente, vl_frete, tipo_coleta_rec) VALUES (500, 10, 50, 'C')",
       "C",
       "500",
       {{"P2", "1", "100"}},
       "SELECT vl_total_liquido::text FROM cotacao",
       "50"},
      {"quotation delivered: freight added",
       "INSERT INTO cotacao (cd_cotacao, cd_cliente, vl_frete, tipo_coleta_rec) VALUES (500, 10, 50, 'E')",
       "C",
       "500",
       {{"P2", "1", "100"}},
       "SELECT vl_total_liquido::text FROM cotacao",
       "150"},
      {"quotation, negative freight collected",
       "INSERT INTO cotacao (cd_cotacao, cd_cliente, vl_frete, tipo_coleta_rec) VALUES (500, 10, -50, 'C')",
       "C",
       "500",
       {{"P2", "1", "100"}},
       "SELECT vl_total_liquido::text FROM cotacao",
       "50"},
      {"quotation, negative freight delivered",
       "INSERT INTO cotacao (cd_cotacao, cd_cliente, vl_frete, tipo_coleta_rec) VALUES (500, 10, -50, NULL)",
       "C",
       "500",
       {{"P2", "1", "100"}},
       "SELECT vl_total_liquido::text FROM cotacao",
       "150"},
      {"budget: freight as stored",
       "INSERT INTO orcamento (cd_orcamento, cd_cliente, vl_frete, tipo_coleta_rec) VALUES (500, 10, -50, 'E')",
       "O",
       "500",
       {{"P2", "1", "100"}},
       "SELECT vl_total_liquido::text FROM orcamento",
       "50"},
      {"counter sale: freight as stored",
       "INSERT INTO vendas_balcao (nr_venda, cd_cliente, vl_frete) VALUES (500, 10, -50)",
       "V",
       "500",
       {{"P2", "1", "100"}},
       "SELECT vl_total_liquido::text FROM vendas_balcao",
       "50"},
      {"exact half rounds down to even",
       "INSERT INTO cotacao (cd_cotacao, cd_cliente, vl_frete) VALUES (500, 10, 0.125)",
       "C",
       "500",
       {{"P2", "1", "10"}},
       "SELECT vl_total_liquido::text FROM cotacao",
       "10.12"},
      {"exact half rounds up to even",
       "INSERT INTO cotacao (cd_cotacao, cd_cliente, vl_frete) VALUES (500, 10, 0.375)",
       "C",
       "500",
       {{"P2", "1", "10"}},
       "SELECT vl_total_liquido::text FROM cotacao",
       "10.38"},
      {"service control: no totals recomputed",
       "INSERT INTO cotacao_new (cd_cotacao, cd_cliente, vl_total_liquido) VALUES (500, 10, 999)",
       "S",
       "500",
       {{"P2", "1", "10"}},
       "SELECT vl_total_liquido::text FROM cotacao_new",
       "999"},
  };
  for (const TotalCase& c : cases) {
    // Every case gets a fresh server, because all seeds reuse code 500 and the queries read their
    // table without a WHERE clause.
    auto server = StartServer();
    server->erp().Exec(c.seed);
    rpctest::HttpClient client(server->http());
    Pedido pedido;
    pedido.tipo = c.tipo;
    // A non-empty management code makes the upload update the seeded document instead of creating
    // one.
    pedido.codigoGestao = c.code;
    pedido.produtos = c.produtos;
    UploadAnswer answer = Upload(client, PedidoJSON({pedido}));
    ASSERT_EQ(answer.status, 200) << c.name << ": " << answer.body;
    EXPECT_TRUE(answer.result) << c.name;
    // The total is read as text, so a trailing-zero difference such as 50 against 50.00 also
    // fails.
    EXPECT_EQ(Scalar(*server, c.total), c.expected) << c.name;
  }
}

}  // namespace
