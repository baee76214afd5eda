// The history lists over HTTP: which documents the history list gives and with which products and
// money texts, what it records in the session table, and what the item list then answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "history_server.h"
#include "transfer/schema.h"

namespace {

using historytest::Itens;
using historytest::Pedidos;
using liststest::Column;
using Texts = std::vector<std::string>;
namespace P = transfer::THistorico_Pedido;
namespace PI = transfer::THistorico_Pedido_Itens;
namespace I = transfer::THistorico_Itens;
namespace IP = transfer::THistorico_Itens_Produto;

using HistoryList = historytest::HistoryTest;

// Client 10 has seven closed counter sales (101..107); client 11 a counter sale of value 0 (201) and
// a budget of 1234.5 (301); client 12, reached through a category not released for mobile, a sale
// (401); a cancelled sale (108) and a sale closed before the window (109) of client 10.
constexpr const char* kSeven =
    "INSERT INTO vendas_balcao (nr_venda, cd_cliente, data, dt_encerramento, vl_total_liquido, vl_total_pecas,"
    "                           ao_cancelado)"
    " SELECT n, 10, '2026-06-01', '2026-06-10', 50, 50, 'N' FROM generate_series(101, 107) n;"
    "INSERT INTO vendas_balcao (nr_venda, cd_cliente, data, dt_encerramento, vl_total_liquido, vl_total_pecas,"
    "                           ao_cancelado)"
    " VALUES (108, 10, '2026-06-01', '2026-06-10', 50, 50, 'S'), (109, 10, '2026-04-01', '2026-04-10', 50, 50, 'N'),"
    "        (201, 11, '2026-06-01', '2026-06-10', 0, 0, NULL), (401, 12, '2026-06-01', '2026-06-10', 50, 50, 'N');"
    "INSERT INTO orcamento (cd_orcamento, cd_sequencia, cd_cliente, dt_orcamento, dt_encerramento, vl_total_liquido,"
    "                       vl_total_pecas, cd_transportadora)"
    " VALUES (301, 1, 11, '2026-06-02', '2026-06-11', 1234.5, 1234.5, 6)";

TEST_F(HistoryList, TheFiveLatestOfEachKindPerClientWithValue) {
  Exec(kSeven);
  liststest::ListAnswer all = Pedidos(*client_, "1", "null", "X");
  ASSERT_EQ(all.status, 200) << all.body;
  ASSERT_TRUE(all.list);
  Texts codes = Column(*all.list, P::FCodigo);
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (Texts{"103", "104", "105", "106", "107", "301"}));

  liststest::ListAnswer count = Pedidos(*client_, "1", "", "T");
  ASSERT_TRUE(count.list) << count.body;
  EXPECT_EQ(Column(*count.list, P::FQtd_Registro), Texts{"6"});

  liststest::ListAnswer one = Pedidos(*client_, "1", "11", "X");
  ASSERT_TRUE(one.list) << one.body;
  ASSERT_EQ(one.list->items().size(), 1u);
  const transfer::Record& budget = *one.list->items()[0];
  EXPECT_EQ(budget.Get(P::FTipo), "Orçamento");
  EXPECT_EQ(budget.Get(P::FValor), "1.234,50");
  EXPECT_EQ(budget.Get(P::FVl_Produto), "1.234,50");
  EXPECT_EQ(budget.Get(P::FVl_Devolucao), "0,00");
  EXPECT_EQ(budget.Get(P::FStatus), "Sem Status");
  EXPECT_EQ(budget.Get(P::FHistorico), "Sem histórico");
  EXPECT_EQ(budget.Get(P::FNo_Transportadora), "RODOVIARIO");
  EXPECT_EQ(budget.Get(P::FNota_Fiscal), "0");
  EXPECT_EQ(budget.Get(P::FData), "02/06/2026");
  EXPECT_EQ(budget.Get(P::FCd_Logistica), "");

  liststest::ListAnswer none = Pedidos(*client_, "2", "10", "X");  // operator 2 does not reach client 10
  EXPECT_EQ(none.status, 200);
  EXPECT_EQ(none.body, R"({"result":[null]})");
  EXPECT_EQ(historytest::LogTail(*server_, 2),
            (Texts{"Historico de pedidos - Processo Finalizado.", "----------------------------"}));
}

// Client 10: sale 101 not invoiced (P1 x2 at 10 + IPI 1); sale 102 invoiced with invoice 900 (P2 x3
// at 20, one returned) and a return of P3 not on any delivery; sale 103 invoiced through delivery 70
// (carrier 5) with P1 x4, one returned at the check; open quotation 501 carrying invoice 900.
constexpr const char* kProducts =
    "INSERT INTO vendas_balcao (nr_venda, cd_cliente, data, dt_encerramento, vl_total_liquido, vl_total_pecas, nr_nota)"
    " VALUES (101, 10, '2026-06-01', '2026-06-10', 22, 22, NULL), (102, 10, '2026-06-01', '2026-06-10', 60, 60, 900),"
    "        (103, 10, '2026-06-01', '2026-06-10', 40, 40, NULL);"
    "INSERT INTO itens_venda_balcao (nreg, nr_venda, cd_produto, qtd_produto, quantidade, vl_unitario_acrescimo,"
    "                                vl_ipi, qtd_devolucao)"
    " VALUES (1, 101, 'P1', 2, 2, 10, 1, 0), (2, 102, 'P2', 3, 3, 20, 0, 1), (3, 103, 'P1', 4, 4, 10, 0, 0);"
    "INSERT INTO itens_nota_fiscal (nr_da_nota, cd_produto, vl_unitario, desconto, qtd, vl_acrescimo, vl_total,"
    "                               qtd_devolucao)"
    " VALUES (900, 'P2', 20, 3, 3, 0, 60, 1);"
    "INSERT INTO devolucao (chave_ori, tipo, cd_produto, qtd, vl_unitario, vl_total, vl_total_dev)"
    " VALUES ('102', 'V', 'P3', 2, 5, 10, 10);"
    "INSERT INTO logistica (cd_logistica, nr_venda, tipo_venda, nr_nota, cd_transportadora)"
    " VALUES (70, 103, 'V', 900, 5);"
    "INSERT INTO itens_logistica (cd_logistica, cd_item, qtd, vl_total, nreg_conferencia)"
    " VALUES (70, 'P1', 4, 40, 1);"
    "INSERT INTO conferencia (nreg, chave_item, tipo, qtd_conferencia, qtd_dev) VALUES (1, '3', 'VB', 4, 1);"
    "INSERT INTO cotacao (cd_cotacao, cd_cliente, dt_cotacao, aoencerramento, vl_total_liquido, vl_total_pecas,"
    "                     nr_nota)"
    " VALUES (501, 10, '2026-06-05', 'N', 80, 80, 900);"
    "INSERT INTO pecas_cotacao (nreg, cd_cotacao, cd_produto, quantidade, vl_unitario_acrescimo)"
    " VALUES (21, 501, 'P3', 8, 10)";

// Each document's product lines: "<product> <quantity> <unit value> <total> <returned>".
std::map<std::string, Texts> ProductLines(const transfer::List& list) {
  std::map<std::string, Texts> lines;
  for (const transfer::Record* document : list.items()) {
    Texts& products = lines[document->Get(P::FCodigo)];
    for (const transfer::Record* item : document->items(P::FHistorico_Pedido_Itens)) {
      products.push_back(item->Get(PI::FCd_Produto) + " " + item->Get(PI::FQuantidade) + " " +
                         item->Get(PI::FValor_Unitario) + " " + item->Get(PI::FValor_Total) + " " +
                         item->Get(PI::FQtd_Devolucao));
    }
    std::sort(products.begin(), products.end());
  }
  return lines;
}

TEST_F(HistoryList, ProductsOfEachDocumentByInvoiceAndIntegration) {
  Exec(kProducts);
  struct Case {
    const char* integration;
    std::map<std::string, Texts> lines;
  } cases[] = {
      // The invoice's lines (unit value less the discount per unit), then the sale's returns.
      {"N",
       {{"101", {"P1 2 10,50 22,00 0"}},
        {"102", {"P2 3 19,00 57,00 1", "P3 2 5,00 10,00 2"}},
        {"103", {"P2 3 19,00 57,00 1"}},
        {"501", {"P2 3 19,00 57,00 1"}}}},
      // The lines of the delivery carrying the invoice, with the check's returned quantity; the open
      // quotation has no delivery statement and is listed without products.
      {"S",
       {{"101", {"P1 2 10,50 22,00 0"}}, {"102", {"P3 2 5,00 10,00 2"}}, {"103", {"P1 4 10,00 40,00 1"}}, {"501", {}}}},
  };
  for (const Case& c : cases) {
    Integration(c.integration);
    liststest::ListAnswer answer = Pedidos(*client_, "1", "10", "I", 1, 10);
    ASSERT_EQ(answer.status, 200) << answer.body;
    ASSERT_TRUE(answer.list);
    EXPECT_EQ(ProductLines(*answer.list), c.lines) << c.integration;
    for (const transfer::Record* document : answer.list->items()) {
      if (document->Get(P::FCodigo) != "103") continue;
      EXPECT_EQ(document->Get(P::FNota_Fiscal), "900");
      EXPECT_EQ(document->Get(P::FData_NF), "12/06/2026");
      EXPECT_EQ(document->Get(P::FNo_Transportadora), "TRL");
      EXPECT_EQ(document->Get(P::FVl_Conferido), "40,00");
    }
  }
}

// A zero quantity divides by zero in the product statement (as it does on Oracle): the whole call
// fails with the database's message and the session goes on serving.
TEST_F(HistoryList, AZeroQuantityFailsTheCall) {
  Exec(kProducts);
  Exec("UPDATE itens_venda_balcao SET qtd_produto = 0 WHERE nr_venda = 101");
  liststest::ListAnswer failed = Pedidos(*client_, "1", "10", "X");
  EXPECT_EQ(failed.status, 500) << failed.body;
  EXPECT_NE(failed.body.find("division by zero"), std::string::npos) << failed.body;
  liststest::ListAnswer count = Pedidos(*client_, "1", "10", "T");
  EXPECT_EQ(count.status, 200) << count.body;
}

// Client 10: budget 301 in two sequences (P1 x5 to deliver; P2 x3, one returned), counter sale 101
// (P1 x2, nothing conferred) and open quotation 501.
constexpr const char* kRecorded =
    "INSERT INTO orcamento (cd_orcamento, cd_sequencia, cd_cliente, dt_orcamento, dt_encerramento, vl_total_liquido,"
    "                       vl_total_pecas)"
    " VALUES (301, 1, 10, '2026-06-02', '2026-06-11', 10, 10), (301, 2, 10, '2026-06-03', '2026-06-11', 12, 12);"
    "INSERT INTO pecas_orcamento (nreg, cd_orcamento, cd_sequencia_orc, cd_produto, quantidade, qtd_devolucao,"
    "                             vl_unitario_acrescimo)"
    " VALUES (11, 301, 1, 'P1', 5, 0, 2), (12, 301, 2, 'P2', 3, 1, 4);"
    "INSERT INTO vendas_balcao (nr_venda, cd_cliente, data, dt_encerramento, vl_total_liquido, vl_total_pecas)"
    " VALUES (101, 10, '2026-06-01', '2026-06-10', 22, 22);"
    "INSERT INTO itens_venda_balcao (nreg, nr_venda, cd_produto, qtd_produto, quantidade, vl_unitario_acrescimo,"
    "                                qtd_devolucao)"
    " VALUES (1, 101, 'P1', 2, 2, 10, 0);"
    "INSERT INTO cotacao (cd_cotacao, cd_cliente, dt_cotacao, aoencerramento, vl_total_liquido, vl_total_pecas)"
    " VALUES (501, 10, '2026-06-05', 'N', 80, 80)";

// "<kind> <code> <client>: <product> <to deliver> <returned> <unit value>, ..." per item element.
Texts Deliveries(const transfer::List& list) {
  Texts out;
  for (const transfer::Record* document : list.items()) {
    std::string line =
        document->Get(I::FTipo) + " " + document->Get(I::FCodigo) + " " + document->Get(I::FCd_Cliente) + ":";
    for (const transfer::Record* product : document->items(I::FHistorico_Itens_Produto)) {
      line += " " + product->Get(IP::FCd_Produto) + "/" + product->Get(IP::FCd_Produto_Original) + " " +
              product->Get(IP::FQtd_Entregar) + " " + product->Get(IP::FQtd_Devolucao) + " " +
              product->Get(IP::FVl_Unitario);
    }
    out.push_back(line);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(HistoryList, TheSessionTableHoldsThePageAndFeedsTheItemList) {
  Exec(kRecorded);
  // The count form empties the table and leaves it empty.
  ASSERT_TRUE(Pedidos(*client_, "1", "10", "T").list);
  EXPECT_EQ(Itens(*client_).body, R"({"result":[null]})");

  liststest::ListAnswer page = Pedidos(*client_, "1", "10", "I", 1, 10);
  ASSERT_TRUE(page.list) << page.body;
  ASSERT_EQ(page.list->items().size(), 4u);
  liststest::ListAnswer items = Itens(*client_);
  ASSERT_TRUE(items.list) << items.body;
  // Both sequences of the budget are recorded and give their own products; the quotation is left out.
  EXPECT_EQ(Deliveries(*items.list), (Texts{"Orçamento 301 10: P1/F-1 5 0 2,00", "Orçamento 301 10: P2/A-2 2 1 4,00",
                                            "Venda balcão 101 10: P1/F-1 2 0 10,00"}));
  EXPECT_EQ(
      historytest::LogTail(*server_, 2),
      (Texts{"Atualização de histórico de itens de pedido - Processo Finalizado.", "----------------------------"}));

  // A page of one document records exactly that document, in the order of the page.
  for (int row = 1; row <= 4; ++row) {
    liststest::ListAnswer one = Pedidos(*client_, "1", "10", "I", row, row);
    ASSERT_TRUE(one.list) << one.body;
    ASSERT_EQ(one.list->items().size(), 1u);
    const transfer::Record& document = *one.list->items()[0];
    liststest::ListAnswer recorded = Itens(*client_);
    if (document.Get(P::FTipo) == "Cotação") {
      EXPECT_EQ(recorded.body, R"({"result":[null]})");
      continue;
    }
    ASSERT_TRUE(recorded.list) << recorded.body;
    ASSERT_EQ(recorded.list->items().size(), 1u);
    EXPECT_EQ(recorded.list->items()[0]->Get(I::FCodigo), document.Get(P::FCodigo));
    EXPECT_EQ(recorded.list->items()[0]->Get(I::FTipo), document.Get(P::FTipo));
  }
}

TEST_F(HistoryList, EachSessionKeepsItsOwnTable) {
  Exec(kRecorded);
  rpctest::HttpClient other(server_->http());
  ASSERT_TRUE(Pedidos(*client_, "1", "10", "X").list);
  ASSERT_TRUE(Pedidos(other, "1", "10", "T").list);
  ASSERT_NE(client_->session, other.session);
  liststest::ListAnswer mine = Itens(*client_);
  ASSERT_TRUE(mine.list) << mine.body;
  EXPECT_EQ(mine.list->items().size(), 3u);
  EXPECT_EQ(Itens(other).body, R"({"result":[null]})");
}

TEST_F(HistoryList, LogLinesOfTheForms) {
  Exec(kRecorded);
  ASSERT_TRUE(Pedidos(*client_, "1", "10", "T").list);
  EXPECT_EQ(historytest::LogTail(*server_, 3),
            (Texts{"Preparando para receber histórico. Total: 4", "Historico de pedidos - Processo Finalizado.",
                   "----------------------------"}));
  ASSERT_TRUE(Pedidos(*client_, "1", "10", "I", 1, 4).list);
  Texts rows = historytest::LogTail(*server_, 6);
  rows.resize(4);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows,
            (Texts{"Obtendo histórico de pedido: Cotação - 501", "Obtendo histórico de pedido: Orçamento - 301",
                   "Obtendo histórico de pedido: Orçamento - 301", "Obtendo histórico de pedido: Venda balcão - 101"}));
  ASSERT_TRUE(Itens(*client_).list);
  Texts items = historytest::LogTail(*server_, 5);
  items.resize(3);
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (Texts{"Tipo: Orçamento - Código: 301", "Tipo: Orçamento - Código: 301",
                          "Tipo: Venda balcão - Código: 101"}));
}

}  // namespace
