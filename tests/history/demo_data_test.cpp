// The demo data answers the history calls docs/history.md shows.
#include <gtest/gtest.h>

#include "data_set_reader.h"
#include "history_server.h"
#include "transfer/schema.h"

namespace {

// Every call goes through one client and so one session. The page for client 150 must come before
// Itens, because the item list reads the table that the page fills.
TEST(DemoData, AnswersTheDocumentedHistoryCalls) {
  auto server = historytest::StartServer();
  server->erp().LoadDemoData();
  rpctest::HttpClient client(server->http());

  // Ten documents, each once.
  liststest::ListAnswer count = historytest::Pedidos(client, "1", "null", "T");
  ASSERT_TRUE(count.list) << count.body;
  // The count form answers a single record whose FQtd_Registro holds the total.
  EXPECT_EQ(liststest::Column(*count.list, transfer::THistorico_Pedido::FQtd_Registro), std::vector<std::string>{"10"});
  liststest::ListAnswer client152 = historytest::Pedidos(client, "1", "152", "I", 1, 10);
  ASSERT_TRUE(client152.list) << client152.body;
  ASSERT_EQ(client152.list->items().size(), 1u);
  // Money is formatted with a dot for thousands and a comma for decimals.
  EXPECT_EQ(client152.list->items()[0]->Get(transfer::THistorico_Pedido::FValor), "1.234,50");
  ASSERT_TRUE(historytest::Pedidos(client, "1", "150", "I", 1, 10).list);
  liststest::ListAnswer items = historytest::Itens(client);
  ASSERT_TRUE(items.list) << items.body;
  EXPECT_EQ(items.list->items().size(), 7u);  // five sales and two budget sequences; not the quotation

  queriestest::Answer recent = queriestest::RetornaSelect(client, "HISTORICO_PEDIDO_CLIENTE", "NULL", "1");
  ASSERT_EQ(recent.status, 200) << recent.body;
  EXPECT_EQ(recent.dataSet.rows.size(), 10u);
  queriestest::Answer taxes = queriestest::RetornaSelect(client, "IMPOSTO_PEDIDO_COTACAO", "NULL", "NULL", "9101");
  ASSERT_EQ(taxes.status, 200) << taxes.body;
  // The tax query for quotation 9101 is checked only on the first row's VL_TOTAL.
  EXPECT_EQ(taxes.dataSet.At(0, "VL_TOTAL"), "520");
}

}  // namespace
