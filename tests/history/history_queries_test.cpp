// The history named queries of RetornaSelect over HTTP: the documents of an operator's clients and of
// a competence period, the items of one document by kind and invoice, the returned and still to
// deliver items, and a quotation's total with taxes, each on a small fixture against the rows the
// ERP's database gives.
#include <gtest/gtest.h>

#include <algorithm>

#include "data_set_reader.h"
#include "history_server.h"

namespace {

using queriestest::RetornaSelect;
using Texts = std::vector<std::string>;

using HistoryQueries = historytest::HistoryTest;

Texts Sorted(Texts texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

// Client 10: closed sale 101 (value 50, carrier 5, note "Entregar cedo") and closed sale 102 of value
// 0; client 11: budget 301 closed, status "EM ANALISE", with a return of 7.5; client 12 (category not
// for mobile): sale 401. Operator 1 registered them all.
constexpr const char* kClients =
    "INSERT INTO vendas_balcao (nr_venda, cd_cliente, data, dt_encerramento, vl_total_liquido, vl_total_pecas,"
    "                           cd_transportadora, cd_operador)"
    " VALUES (101, 10, '2026-06-01', '2026-06-10', 50, 50, 5, 1), (102, 10, '2026-06-01', '2026-06-10', 0, 0, NULL, 1),"
    "        (401, 12, '2026-06-01', '2026-06-10', 50, 50, NULL, 1);"
    "INSERT INTO historico_obs_venda_balcao (nr_venda, cd_historico_obs_venda_balcao, obs)"
    " VALUES (101, 1, 'Ligar antes'), (101, 2, 'Entregar cedo');"
    "INSERT INTO status (cd_status, descricao) VALUES (3, 'EM ANALISE');"
    "INSERT INTO orcamento (cd_orcamento, cd_sequencia, cd_cliente, dt_orcamento, dt_encerramento, vl_total_liquido,"
    "                       vl_total_pecas, cd_status, cd_operador_realizacao, dt_cadastro)"
    " VALUES (301, 1, 11, '2026-06-02', '2026-06-11', 1234.5, 1234.5, 3, 1, '2026-06-02');"
    "INSERT INTO devolucao (chave_ori, sequencia_ori, tipo, cd_produto, qtd, vl_total_dev)"
    " VALUES ('301', 1, 'O', 'P1', 1, 7.5)";

// Plain TO_CHAR and a date joined as text follow the session's Brazilian settings, as on Oracle
// (decimal comma, DD/MM/RR).
TEST_F(HistoryQueries, RecentDocumentsOfTheOperatorsClients) {
  Exec(kClients);
  // No filter on value here: sale 102 of value 0 is listed, as the list would not.
  queriestest::Answer all = RetornaSelect(*client_, "HISTORICO_PEDIDO_CLIENTE", "NULL", "1");
  ASSERT_EQ(all.status, 200) << all.body;
  EXPECT_EQ(all.dataSet.ColumnNames(), (Texts{"DESC_LINHA1", "DESC_LINHA2", "DESC_LINHA3", "DESC_LINHA4", "CD_CLIENTE",
                                              "CODIGO", "TIPO", "DATA", "VALOR", "NR_NOTA"}));
  EXPECT_EQ(Sorted(all.dataSet.Column("CODIGO")), (Texts{"101", "102", "301"}));

  queriestest::Answer one = RetornaSelect(*client_, "HISTORICO_PEDIDO_CLIENTE", "NULL", "1", "10");
  ASSERT_EQ(one.status, 200) << one.body;
  EXPECT_EQ(Sorted(one.dataSet.Column("DESC_LINHA4")),
            (Texts{"Histórico: Sem histórico", "Transp: TRL - Histórico: Entregar cedo"}));

  queriestest::Answer budget = RetornaSelect(*client_, "HISTORICO_PEDIDO_CLIENTE", "NULL", "1", "11");
  ASSERT_EQ(budget.status, 200) << budget.body;
  ASSERT_EQ(budget.dataSet.rows.size(), 1u);
  EXPECT_EQ(budget.dataSet.At(0, "DESC_LINHA1"), "Orçamento - 301 - Saldo: R$ 1234,5");
  EXPECT_EQ(budget.dataSet.At(0, "DESC_LINHA2"), "02/06/26 - Total: R$ 1234,5 - Dev: R$ 7,5");
  EXPECT_EQ(budget.dataSet.At(0, "DESC_LINHA3"), "Status: Em Analise");
}

// Operator 1's documents of June: closed sale 101 and budget 301 (ENCERRADO, or no situation), open
// sale 103 and open budget 302 (any other situation), open quotation 501 in both.
TEST_F(HistoryQueries, TheOperatorsDocumentsOfAPeriodBySituation) {
  Exec(kClients);
  Exec(
      "INSERT INTO vendas_balcao (nr_venda, cd_cliente, data, dt_encerramento, vl_total_liquido, vl_total_pecas,"
      "                           cd_operador)"
      " VALUES (103, 10, '2026-06-12', NULL, 30, 30, 1), (104, 10, '2026-06-12', NULL, 30, 30, 2);"
      "INSERT INTO orcamento (cd_orcamento, cd_sequencia, cd_cliente, dt_orcamento, vl_total_liquido, vl_total_pecas,"
      "                       cd_operador_realizacao, dt_cadastro)"
      " VALUES (302, 1, 10, '2026-06-13', 10, 10, 1, '2026-06-13');"
      "INSERT INTO cotacao (cd_cotacao, cd_cliente, dt_cotacao, aoencerramento, vl_total_liquido, vl_total_pecas,"
      "                     cd_operador_realizacao)"
      " VALUES (501, 10, '2026-06-05', 'N', 80, 80, 1), (502, 10, '2026-05-05', 'N', 80, 80, 1)");
  struct Case {
    const char* situation;
    Texts codes;
  } cases[] = {
      {"ENCERRADO", {"101", "102", "301", "401", "501"}},
      {"NULL", {"101", "102", "301", "401", "501"}},
      {"encerrado", {"103", "302", "501"}},
      {"ABERTO", {"103", "302", "501"}},
  };
  for (const Case& c : cases) {
    queriestest::Answer answer =
        RetornaSelect(*client_, "HISTORICO_PEDIDO_OPERADOR", "NULL", "1", "15/06/2026", c.situation);
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(Sorted(answer.dataSet.Column("CODIGO")), c.codes) << c.situation;
    EXPECT_EQ(answer.dataSet.ColumnNames().back(), "STATUS");
  }
  queriestest::Answer budget =
      RetornaSelect(*client_, "HISTORICO_PEDIDO_OPERADOR", " WHERE CODIGO = 301", "1", "15/06/2026", "NULL");
  ASSERT_EQ(budget.status, 200) << budget.body;
  ASSERT_EQ(budget.dataSet.rows.size(), 1u);
  EXPECT_EQ(budget.dataSet.At(0, "DESC_LINHA2"), "02/06/26 - Total: R$ 1.234,50 - Dev: R$ 7,50");
  // A date outside every competence period: nothing closed or open qualifies.
  queriestest::Answer outside = RetornaSelect(*client_, "HISTORICO_PEDIDO_OPERADOR", "NULL", "1", "15/01/2026", "NULL");
  ASSERT_EQ(outside.status, 200) << outside.body;
  EXPECT_TRUE(outside.dataSet.rows.empty());
}

// Sale 101: P1 x2 at 10 + IPI 1, not invoiced; sale 102 invoiced (900: P2 x3 at 20, discount 3) with a
// return of P3 x2 at 5; sale 103 invoiced through delivery 70 (P1 x4, one returned at the check);
// budget 301 (P1 x5, one returned); quotation 501 (P3 x8 at 10).
constexpr const char* kItems =
    "INSERT INTO vendas_balcao (nr_venda, cd_cliente, data, nr_nota) VALUES (101, 10, '2026-06-01', NULL),"
    " (102, 10, '2026-06-01', 900), (103, 10, '2026-06-01', NULL);"
    "INSERT INTO itens_venda_balcao (nreg, nr_venda, cd_produto, qtd_produto, quantidade, vl_unitario_acrescimo,"
    "                                vl_ipi, qtd_devolucao)"
    " VALUES (1, 101, 'P1', 2, 2, 10, 1, 0), (3, 103, 'P1', 4, 4, 10, 0, 0);"
    "INSERT INTO itens_nota_fiscal (nr_da_nota, cd_produto, vl_unitario, desconto, qtd, vl_acrescimo, vl_total,"
    "                               qtd_devolucao)"
    " VALUES (900, 'P2', 20, 3, 3, 0, 60, 1);"
    "INSERT INTO devolucao (chave_ori, tipo, cd_produto, qtd, vl_unitario, vl_total) VALUES ('102', 'V', 'P3', 2, 5, "
    "10);"
    "INSERT INTO logistica (cd_logistica, nr_venda, tipo_venda, nr_nota) VALUES (70, 103, 'V', 900);"
    "INSERT INTO itens_logistica (cd_logistica, cd_item, qtd, nreg_conferencia) VALUES (70, 'P1', 4, 1);"
    "INSERT INTO conferencia (nreg, chave_item, tipo, qtd_conferencia, qtd_dev) VALUES (1, '3', 'VB', 4, 1);"
    "INSERT INTO orcamento (cd_orcamento, cd_sequencia, cd_cliente) VALUES (301, 1, 10);"
    "INSERT INTO pecas_orcamento (nreg, cd_orcamento, cd_sequencia_orc, cd_produto, quantidade, qtd_devolucao,"
    "                             vl_unitario_acrescimo)"
    " VALUES (11, 301, 1, 'P1', 5, 1, 2);"
    "INSERT INTO cotacao (cd_cotacao, cd_cliente) VALUES (501, 10);"
    "INSERT INTO pecas_cotacao (nreg, cd_cotacao, cd_produto, quantidade, vl_unitario_acrescimo)"
    " VALUES (21, 501, 'P3', 8, 10)";

const Texts kItemColumns{"DESC_CODIGO", "NO_PRODUTO",  "DESC_VALOR", "DESC_VALOR_TOTAL", "CODIGO",        "TIPO",
                         "CD_PRODUTO",  "VL_UNITARIO", "VL_TOTAL",   "QTD_DEVOLUCAO",    "DESC_DEVOLVIDO"};

TEST_F(HistoryQueries, ItemsOfADocumentByKindInvoiceAndIntegration) {
  Exec(kItems);
  struct Case {
    const char* integration;
    const char* kind;
    const char* code;
    const char* invoice;
    Texts rows;  // "<DESC_CODIGO> | <DESC_VALOR> | <DESC_VALOR_TOTAL> | <DESC_DEVOLVIDO>"
  } cases[] = {
      {"N",
       "Venda balcão",
       "101",
       "0",
       {"Código: P1 | Qtde: 2 - Vl. Unitário R$ 10,50 | Total com impostos - R$ 22,00 | "}},
      {"N",
       "Venda balcão",
       "102",
       "900",
       {"Código: P2 | Qtde: 3 - Vl. Unitário R$ 19,00 | Total com impostos - R$ 57,00 | Qtde devolvido: 1",
        "Código: P3 | Qtde: 2 - Vl. Unitário R$ 5,00 | Total com impostos - R$ 10,00 | Qtde devolvido: 2"}},
      {"S",
       "Venda balcão",
       "103",
       "900",
       {"Código: P1 | Qtde: 4 - Vl. Unitário R$ 10,00 | Total com impostos - R$ 40,00 | Qtde devolvido: 1"}},
      {"N",
       "Orçamento",
       "301",
       "0",
       {"Código: P1 | Qtde: 5 - Vl. Unitário R$ 2,00 | Total com impostos - R$ 10,00 | Qtde devolvido: 1"}},
      {"N", "Cotação", "501", "0", {"Código: P3 | Qtde: 8 - Vl. Unitário R$ 10,00 | Total com impostos - R$ 80,00 | "}},
      // Kinds without a statement of their own answer no rows, with the columns.
      {"S", "Cotação", "501", "900", {}},
      {"N", "Xis", "501", "0", {}},
      {"N", "NULL", "501", "0", {}},
  };
  for (const Case& c : cases) {
    Integration(c.integration);
    queriestest::Answer answer =
        RetornaSelect(*client_, "HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "NULL", c.kind, c.code, c.invoice);
    ASSERT_EQ(answer.status, 200) << c.kind << " " << c.code << ": " << answer.body;
    EXPECT_EQ(answer.dataSet.ColumnNames(), kItemColumns);
    Texts rows;
    for (std::size_t r = 0; r < answer.dataSet.rows.size(); ++r) {
      rows.push_back(*answer.dataSet.At(r, "DESC_CODIGO") + " | " + *answer.dataSet.At(r, "DESC_VALOR") + " | " +
                     *answer.dataSet.At(r, "DESC_VALOR_TOTAL") + " | " +
                     answer.dataSet.At(r, "DESC_DEVOLVIDO").value_or(""));
      EXPECT_EQ(answer.dataSet.At(r, "CODIGO"), c.code);
      EXPECT_EQ(answer.dataSet.At(r, "TIPO"), c.kind);
    }
    EXPECT_EQ(Sorted(rows), c.rows) << c.integration << " " << c.kind << " " << c.code;
  }
}

TEST_F(HistoryQueries, AnInvoiceNumberThatIsNoIntegerFailsBeforeTheLogLine) {
  Exec(kItems);
  for (const char* invoice : {"NULL", "abc", "1.5", "99999999999"}) {
    queriestest::Answer answer =
        RetornaSelect(*client_, "HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "NULL", "Venda balcão", "101", invoice);
    EXPECT_EQ(answer.status, 500) << invoice;
    EXPECT_NE(answer.body.find("is not a valid integer value"), std::string::npos) << answer.body;
  }
  const Texts log = rpctest::LogTexts(*server_);
  EXPECT_EQ(std::count(log.begin(), log.end(), "RetornaSelect - HISTORICO_PEDIDO_OPERADOR_ITENS"), 0);
  EXPECT_EQ(RetornaSelect(*client_, "HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "NULL", "V", "101", "0").status, 200);
  const Texts after = rpctest::LogTexts(*server_);
  EXPECT_EQ(std::count(after.begin(), after.end(), "RetornaSelect - HISTORICO_PEDIDO_OPERADOR_ITENS"), 1);
}

// A zero quantity divides by zero (as on Oracle): the device gets the database's error.
TEST_F(HistoryQueries, AZeroQuantityFailsTheQuery) {
  Exec(kItems);
  Exec("UPDATE itens_venda_balcao SET qtd_produto = 0 WHERE nr_venda = 101");
  queriestest::Answer answer =
      RetornaSelect(*client_, "HISTORICO_PEDIDO_OPERADOR_ITENS", "NULL", "NULL", "Venda balcão", "101", "0");
  EXPECT_EQ(answer.status, 500);
  EXPECT_NE(answer.body.find("division by zero"), std::string::npos) << answer.body;
}

TEST_F(HistoryQueries, ReturnedAndRemainingItems) {
  Exec(kItems);
  // Budget 301 in full conference for the second run.
  struct Case {
    const char* name;
    const char* kind;
    const char* code;
    Texts descValor;
  } cases[] = {
      {"HISTORICO_PEDIDO_OPERADOR_ITENS_DEVOLVIDO", "Orçamento", "301", {"Qtde: 1 - Vl. Unitário R$ 2,00"}},
      {"HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE", "Orçamento", "301", {"Qtde: 4 - Vl. Unitário R$ 2,00"}},
      {"HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE", "Venda Balcão", "101", {"Qtde: 2 - Vl. Unitário R$ 10,50"}},
      {"HISTORICO_PEDIDO_OPERADOR_ITENS_DEVOLVIDO", "Venda Balcão", "101", {}},
      // As the history writes the kind (lower-case b): not this statement's spelling, no rows.
      {"HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE", "Venda balcão", "101", {}},
      {"HISTORICO_PEDIDO_OPERADOR_ITENS_DEVOLVIDO", "Cotação", "501", {}},
  };
  for (const Case& c : cases) {
    queriestest::Answer answer = RetornaSelect(*client_, c.name, "NULL", "NULL", c.kind, c.code, "1");
    ASSERT_EQ(answer.status, 200) << c.name << " " << c.kind << ": " << answer.body;
    EXPECT_EQ(answer.dataSet.ColumnNames(),
              (Texts{"NO_PRODUTO", "DESC_CODIGO", "DESC_VALOR", "CD_PRODUTO_ORIGINAL", "QUANTIDADE"}));
    EXPECT_EQ(Sorted(answer.dataSet.Column("DESC_VALOR")), c.descValor) << c.name << " " << c.kind;
  }
  Exec("INSERT INTO conferencia (nreg, chave_item, tipo, qtd_conferencia, qtd_dev) VALUES (2, '11', 'ORC', 5, 0)");
  queriestest::Answer conferred =
      RetornaSelect(*client_, "HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE", "NULL", "NULL", "Orçamento", "301", "1");
  ASSERT_EQ(conferred.status, 200) << conferred.body;
  EXPECT_TRUE(conferred.dataSet.rows.empty());
}

// Quotation 501: P1 x2 at 10 with 1 of addition, ICMS substitution 0.5 and IPI 1.25; a rejected item;
// a composed product whose taxes come from its components; a service of 30 less 5; freight 7.
TEST_F(HistoryQueries, AQuotationsTotalWithTaxes) {
  Exec(
      "INSERT INTO produto (cd_produto, no_produto, tipo_composicao) VALUES ('K1', 'Kit', 'C');"
      "INSERT INTO cotacao (cd_cotacao, cd_cliente, vl_frete) VALUES (501, 10, 7), (502, 10, 0);"
      "INSERT INTO pecas_cotacao (nreg, cd_cotacao, cd_produto, quantidade, vl_unitario, vl_acrescimo, vl_icms_sub,"
      "                           vl_ipi, item_rejeitado)"
      " VALUES (21, 501, 'P1', 2, 10, 1, 0.5, 1.25, 'N'), (22, 501, 'P2', 9, 10, 0, 9, 9, 'S'),"
      "        (23, 501, 'K1', 1, 4, 0, 99, 99, 'N');"
      "INSERT INTO itens_venda_composto (tipo_venda, nreg_pecas, cd_produto, vl_icms_sub, vl_ipi)"
      " VALUES ('COT', 23, 'P3', 0.25, 0.75);"
      "INSERT INTO servicos_cotacao (nreg, cd_cotacao, vl_total, vl_desconto, item_rejeitado)"
      " VALUES (1, 501, 30, 5, 'N'), (2, 501, 50, 0, 'S')");
  queriestest::Answer answer = RetornaSelect(*client_, "IMPOSTO_PEDIDO_COTACAO", "NULL", "NULL", "501");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.dataSet.ColumnNames(), (Texts{"VL_TOTAL", "VL_IPI", "VL_ICMS_SUB"}));
  ASSERT_EQ(answer.dataSet.rows.size(), 1u);
  // Items 21 + 4 with additions, service 25, freight 7, ICMS substitution 0.75, IPI 2.
  EXPECT_EQ(answer.dataSet.At(0, "VL_TOTAL"), "59.75");
  EXPECT_EQ(answer.dataSet.At(0, "VL_IPI"), "2");
  EXPECT_EQ(answer.dataSet.At(0, "VL_ICMS_SUB"), "0.75");
  queriestest::Answer empty = RetornaSelect(*client_, "IMPOSTO_PEDIDO_COTACAO", "NULL", "NULL", "502");
  ASSERT_EQ(empty.status, 200) << empty.body;
  ASSERT_EQ(empty.dataSet.rows.size(), 1u);
  EXPECT_EQ(empty.dataSet.Column("VL_TOTAL"), Texts{"<null>"});
}

}  // namespace
