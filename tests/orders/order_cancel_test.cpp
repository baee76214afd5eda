// CancelaPedido over HTTP: the ERP accepts or refuses, the answer and the log follow its error output.
#include <gtest/gtest.h>

#include "list_client.h"
#include "order_client.h"

namespace {

using namespace orderstest;

// The cases run in order on one server and one database. The second case resends quotation 600
// after the first has cancelled it, so the same code meets the "already cancelled" branch.
TEST(OrderCancel, AnswerAndLogFollowTheProcedure) {
  auto server = StartServer();
  // Quotation 600 is open; 601 has aoencerramento 'S' (closed). Both start not cancelled.
  server->erp().Exec(
      "INSERT INTO cotacao (cd_cotacao, cd_cliente, aoencerramento, ao_cancelado) VALUES (600, 10, 'N', 'N'),"
      " (601, 10, 'S', 'N')");
  rpctest::HttpClient client(server->http());
  const struct {
    const char* name;
    std::string tipo, codigo;
    bool accepted;
    std::string logLine;
  } cases[] = {
      {"open quotation", "C", "600", true, "Cancelando pedido: Tipo: C - Código: 600"},
      {"already cancelled", "C", "600", false, "Erro: CancelaPedido - Pedido já cancelado."},
      {"closed quotation", "C", "601", false, "Erro: CancelaPedido - Pedido encerrado não pode ser cancelado."},
      {"unknown document", "C", "999", false, "Erro: CancelaPedido - Pedido não encontrado."},
      {"SQL-looking code", "C", "600' OR '1'='1", false, "Erro: CancelaPedido - Pedido não encontrado."},
  };
  for (const auto& c : cases) {
    rpctest::HttpReply reply =
        client.Get(rpctest::RestPath("CancelaPedido", {c.tipo, c.codigo, "1", "3", "1", "cliente desistiu"}));
    // A refusal still comes back with HTTP 200. Only the boolean in the result array tells the
    // outcome.
    ASSERT_EQ(reply.status, 200) << c.name << ": " << reply.body;
    EXPECT_EQ(reply.body, std::string("{\"result\":[") + (c.accepted ? "true" : "false") + "]}") << c.name;
    // Only the newest log line is checked, which each call replaces.
    EXPECT_EQ(liststest::LogTexts(*server).back(), c.logLine) << c.name;
  }
  // Only the first case succeeded, so row 600 holds the values of that call's last four arguments.
  EXPECT_EQ(Scalar(*server,
                   "SELECT concat_ws('|', ao_cancelado, cd_status, observacao, cd_operador) FROM cotacao"
                   " WHERE cd_cotacao = 600"),
            "S|3|cliente desistiu|1")
      << "the remark goes before the operator";
  // The refusal of the closed quotation leaves its flag untouched.
  EXPECT_EQ(Scalar(*server, "SELECT ao_cancelado FROM cotacao WHERE cd_cotacao = 601"), "N");
}

}  // namespace
