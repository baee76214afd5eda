// The sales-target dashboard over HTTP on a small month of one operator: totals, per category, month
// by month with the stand-in's clock set, and the mended freight, unions, target and returned share.
#include <gtest/gtest.h>

#include "data_set_reader.h"

namespace {

using queriestest::Answer;
using queriestest::RetornaSelect;
using Texts = std::vector<std::string>;

// Operator 7 sells in company 1. June 2026 is one competence period. In June:
//   budget 100 (category 1, freight 30): lines 100 (quantity 2, nothing returned: null), 50 (4, 1
//     returned: 37.5) and 10 (quantity 0: counted whole); services 40 less 5;
//   counter sale 200 (category 2, freight 20): lines 80 (4, 1 returned: 60) and 20 (1, 0 returned).
// Left out: a budget of company 2, an open budget, operator 8's budget, a budget closed in May.
constexpr const char* kMonth =
    "INSERT INTO empresa (id, nome_empresa) VALUES (1, 'Matriz'), (2, 'Filial');"
    "INSERT INTO operador (cd_operador, no_operador) VALUES (1, 'Gerente'), (7, 'Vera'), (8, 'Otto');"
    "INSERT INTO operador_empresa (cd_operador, id) VALUES (7, 1), (8, 1);"
    "INSERT INTO periodo_competencia (dt_inicial, dt_final)"
    " VALUES ('2026-05-01', '2026-05-31'), ('2026-06-01', '2026-06-30');"
    "INSERT INTO categoria_cotacao_orcamento (cd_categoria, ds_categoria) VALUES (1, 'Varejo'), (2, 'Atacado');"
    "INSERT INTO cliente (cd_cliente, no_cliente) VALUES (1, 'Cliente');"
    "INSERT INTO tipo_de_cliente (tp_cliente) VALUES ('F');"
    "INSERT INTO produto (cd_produto, no_produto, tipo_composicao) VALUES ('P1', 'Peça', 'N');"
    "INSERT INTO servico (cd_servico, ds_servico) VALUES (1, 'Montagem');"
    "INSERT INTO meta_operador (cd_operador, dt_inicial, dt_final, vl_meta)"
    " VALUES (7, '2026-06-01', '2026-06-30', 5000), (7, '2026-05-01', '2026-05-31', 4000),"
    "        (1, '2026-06-01', '2026-06-30', 999);"
    "INSERT INTO meta_operador_categoria (cd_operador, dt_inicial, dt_final, cd_categoria, vl_meta)"
    " VALUES (7, '2026-06-01', '2026-06-30', 2, 1500);"
    "INSERT INTO orcamento (cd_orcamento, cd_sequencia, cd_operador_realizacao, id, aoencerramento, dt_encerramento,"
    "                       vl_frete, cd_categoria)"
    " VALUES (100, 1, 7, 1, 'S', '2026-06-10 16:00:00', 30, 1), (101, 1, 7, 2, 'S', '2026-06-10', 99, 1),"
    "        (102, 1, 7, 1, 'N', '2026-06-10', 99, 1), (103, 1, 8, 1, 'S', '2026-06-10', 99, 1),"
    "        (104, 1, 7, 1, 'S', '2026-05-20', 99, 1);"
    "INSERT INTO pecas_orcamento"
    " (nreg, cd_orcamento, cd_sequencia_orc, cd_produto, vl_total, quantidade, qtd_devolucao)"
    " VALUES (1, 100, 1, 'P1', 100, 2, NULL), (2, 100, 1, 'P1', 50, 4, 1), (3, 100, 1, 'P1', 10, 0, NULL),"
    "        (4, 101, 1, 'P1', 1000, 1, 0), (5, 102, 1, 'P1', 1000, 1, 0), (6, 103, 1, 'P1', 1000, 1, 0),"
    "        (7, 104, 1, 'P1', 1000, 1, 0);"
    "INSERT INTO servicos_orcamento (nreg, cd_orcamento, cd_sequencia_orc, cd_servico, vl_total, vl_desconto)"
    " VALUES (1, 100, 1, 1, 40, 5);"
    "INSERT INTO vendas_balcao (nr_venda, cd_operador, id, aoencerramento, dt_encerramento, vl_frete, cd_cliente,"
    "                           tp_cliente, cd_categoria)"
    " VALUES (200, 7, 1, 'S', '2026-06-12', 20, 1, 'F', 2);"
    "INSERT INTO itens_venda_balcao (nreg, nr_venda, cd_produto, vl_total, qtd_produto, qtd_devolucao)"
    " VALUES (10, 200, 'P1', 80, 4, 1), (11, 200, 'P1', 20, 1, 0)";

// A new server per test. Each test loads kMonth itself before adding its own rows.
class Dashboard : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = queriestest::StartServer();
    client_ = std::make_unique<rpctest::HttpClient>(server_->http());
  }
  // Passes the operator and a date. The default 15/06/2026 falls in the June period. EXPECT rather
  // than ASSERT lets the caller go on and check columns even after a bad status.
  Answer Call(const char* vTipo, const char* vOperador, const char* date = "15/06/2026") {
    Answer answer = RetornaSelect(*client_, vTipo, "NULL", vOperador, date);
    EXPECT_EQ(answer.status, 200) << vTipo << ": " << answer.body;
    return answer;
  }
  std::unique_ptr<rpctest::TestServer> server_;
  std::unique_ptr<rpctest::HttpClient> client_;
};

// Budget 100: 100 counts whole because nothing was returned (null). 50 x 3/4 = 37.5. 10 counts
// whole because its quantity is 0. Services add 40 - 5 = 35. Counter sale 200: 80 x 3/4 = 60, plus
// 20. That gives 262.5. Budgets 101, 102, 103 and 104 are excluded by company, being open,
// operator and month.
TEST_F(Dashboard, TotalOfThePeriod) {
  server_->erp().Exec(kMonth);
  Answer total = Call("DASHBOARD_META_OPERADOR_TOTAL", "7");
  EXPECT_EQ(total.dataSet.ColumnNames(), (Texts{"TOTAL_VENDA", "VL_FRETE", "VL_META"}));
  // 100 + 37.5 + 10 + 35 + 60 + 20; freight 30 + 20, once per document.
  EXPECT_EQ(total.dataSet.Column("TOTAL_VENDA"), (Texts{"262.5"}));
  EXPECT_EQ(total.dataSet.Column("VL_FRETE"), (Texts{"50"}));
  EXPECT_EQ(total.dataSet.Column("VL_META"), (Texts{"5000"}));

  // A two-digit year also selects a period. In May only budget 104 counts: 1000 against a target
  // of 4000.
  Answer may = Call("DASHBOARD_META_OPERADOR_TOTAL", "7", "31/05/26");
  EXPECT_EQ(may.dataSet.Column("TOTAL_VENDA"), (Texts{"1000"}));
  EXPECT_EQ(may.dataSet.Column("VL_META"), (Texts{"4000"}));
}

TEST_F(Dashboard, TotalWithoutSalesIsOneRowWithTheTarget) {
  server_->erp().Exec(kMonth);
  // Operator 1 has no sales in June but does have a June target of 999.
  Answer none = Call("DASHBOARD_META_OPERADOR_TOTAL", "1");
  ASSERT_EQ(none.dataSet.rows.size(), 1u);
  // Every partial sum is empty: the sums add the 0 the other partial rows carry.
  EXPECT_EQ(none.dataSet.Column("TOTAL_VENDA"), (Texts{"0"}));
  EXPECT_EQ(none.dataSet.Column("VL_FRETE"), (Texts{"0"}));
  EXPECT_EQ(none.dataSet.Column("VL_META"), (Texts{"999"}));

  // July has no competence period and no target. The answer is still one row, with a null VL_META.
  Answer noTarget = Call("DASHBOARD_META_OPERADOR_TOTAL", "8", "15/07/2026");
  ASSERT_EQ(noTarget.dataSet.rows.size(), 1u);
  EXPECT_EQ(noTarget.dataSet.At(0, "VL_META"), std::nullopt);
}

// The budget's products and the counter sale's products give the same partial row: both count.
TEST_F(Dashboard, IdenticalPartialSumsAreBothCounted) {
  // Budget 100's products become 60 with freight 20, which matches the counter sale's 80 x 3/4 =
  // 60 and freight 20. Both rows must count, giving 120 and 40.
  server_->erp().Exec(kMonth);
  server_->erp().Exec(
      "DELETE FROM pecas_orcamento WHERE cd_orcamento = 100; DELETE FROM servicos_orcamento;"
      "DELETE FROM itens_venda_balcao WHERE nreg = 11; UPDATE orcamento SET vl_frete = 20 WHERE cd_orcamento = 100;"
      "INSERT INTO pecas_orcamento (nreg, cd_orcamento, cd_sequencia_orc, cd_produto, vl_total, quantidade)"
      " VALUES (1, 100, 1, 'P1', 60, 1)");
  Answer total = Call("DASHBOARD_META_OPERADOR_TOTAL", "7");
  EXPECT_EQ(total.dataSet.Column("TOTAL_VENDA"), (Texts{"120"}));
  EXPECT_EQ(total.dataSet.Column("VL_FRETE"), (Texts{"40"}));
}

// Atacado (category 2) is the counter sale: 60 + 20 = 80, freight 20, category target 1500. Varejo
// (category 1) is budget 100: 100 + 37.5 + 10 + 35 = 182.5, freight 30, and it has no category
// target.
TEST_F(Dashboard, PerCategory) {
  server_->erp().Exec(kMonth);
  Answer categories = Call("DASHBOARD_META_OPERADOR_CATEGORIA", "7");
  EXPECT_EQ(categories.dataSet.ColumnNames(),
            (Texts{"TOTAL_VENDA", "VL_FRETE", "VL_META", "CD_CATEGORIA", "DS_CATEGORIA"}));
  EXPECT_EQ(categories.dataSet.Column("DS_CATEGORIA"), (Texts{"Atacado", "Varejo"}));
  EXPECT_EQ(categories.dataSet.Column("TOTAL_VENDA"), (Texts{"80", "182.5"}));
  EXPECT_EQ(categories.dataSet.Column("VL_FRETE"), (Texts{"20", "30"}));
  EXPECT_EQ(categories.dataSet.Column("VL_META"), (Texts{"1500", "<null>"}));

  // Unlike the total, a month with no sales gives no rows at all.
  Answer empty = Call("DASHBOARD_META_OPERADOR_CATEGORIA", "7", "15/07/2026");
  EXPECT_TRUE(empty.dataSet.rows.empty());
}

// Today is set on the stand-in; the window runs from the first day of the third month before.
TEST_F(Dashboard, MonthByMonthOverFourMonths) {
  // Today is set to 15/06/2026 10:00, so the window starts on 01/03/2026 00:00.
  server_->erp().Exec(kMonth);
  // Budget 110 (28 February) falls outside the window and 111 (1 March, midnight) falls inside it.
  // Budget 113, at 18:00 on 15 June, counts even though it is later than the stored hour. Budget
  // 114 (16 June) is left out.
  server_->erp().Exec(
      "INSERT INTO stand_in_data_atual VALUES ('2026-06-15 10:00:00');"
      "INSERT INTO meta_operador (cd_operador, dt_inicial, dt_final, vl_meta)"
      " VALUES (7, '2026-03-01', '2026-03-31', 3000), (1, '2026-03-01', '2026-03-31', 111);"
      "INSERT INTO orcamento (cd_orcamento, cd_sequencia, cd_operador_realizacao, id, aoencerramento,"
      "                       dt_encerramento, cd_categoria)"
      " VALUES (110, 1, 7, 1, 'S', '2026-02-28 23:59:00', 1), (111, 1, 7, 1, 'S', '2026-03-01 00:00:00', 1),"
      "        (112, 1, 7, 1, 'S', '2026-04-15', 1), (113, 1, 7, 1, 'S', '2026-06-15 18:00:00', 1),"
      "        (114, 1, 7, 1, 'S', '2026-06-16', 1);"
      "INSERT INTO pecas_orcamento (nreg, cd_orcamento, cd_sequencia_orc, cd_produto, vl_total, quantidade)"
      " VALUES (20, 110, 1, 'P1', 1, 1), (21, 111, 1, 'P1', 2, 1), (22, 112, 1, 'P1', 4, 1),"
      "        (23, 113, 1, 'P1', 8, 1), (24, 114, 1, 'P1', 16, 1)");
  // The date argument is "NULL" because the window comes from the stored clock.
  Answer months = Call("DASHBOARD_META_OPERADOR_ACOMPANHAMENTO", "7", "NULL");
  EXPECT_EQ(months.dataSet.ColumnNames(), (Texts{"TOTAL_VENDA", "VL_FRETE", "VL_META", "MES", "ANO"}));
  EXPECT_EQ(months.dataSet.Column("MES"), (Texts{"MARCO", "ABRIL", "MAIO", "JUNHO"}));
  EXPECT_EQ(months.dataSet.Column("ANO"), (Texts{"2026", "2026", "2026", "2026"}));
  // March 2, April 4, May 1000 from budget 104, and June 262.5 + 8 = 270.5. April has no target
  // for operator 7.
  EXPECT_EQ(months.dataSet.Column("TOTAL_VENDA"), (Texts{"2", "4", "1000", "270.5"}));
  EXPECT_EQ(months.dataSet.Column("VL_META"), (Texts{"3000", "<null>", "4000", "5000"}));
}

}  // namespace
