// Statements whose translation could run and still answer differently from Oracle: each runs on a
// small fixture through the data-access layer and must return the rows Oracle returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus.h"
#include "db/query.h"
#include "tests/support/erp_database.h"

namespace {

// Fixture rows are native PostgreSQL; the statements under test are Oracle text.
class OracleResults : public ::testing::Test {
 protected:
  void SetUp() override { connection_ = erp_.Connect(); }

  // Each call replaces query_, so a reference returned earlier is valid only until the next Open
  // or Column. A failure is reported with the text actually sent and then rethrown, which ends the
  // test.
  db::Query& Open(const std::string& oracleSql) {
    query_ = std::make_unique<db::Query>(*connection_);
    try {
      query_->Open(oracleSql);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << "\nsent: " << query_->sentText();
      throw;
    }
    return *query_;
  }

  // One column of every row, as the devices get it.
  std::vector<std::string> Column(const std::string& oracleSql, const std::string& column) {
    // Goes through Open, so failures carry the sent text. A null value reads as "" here, as the
    // model check below shows.
    db::Query& q = Open(oracleSql);
    std::vector<std::string> values;
    for (const db::Row& row : q) values.push_back(row.Text(column));
    return values;
  }

  // Declared in this order so that destruction runs query, then connection, then database.
  testsupport::ErpDatabase erp_;
  std::unique_ptr<db::Connection> connection_;
  std::unique_ptr<db::Query> query_;
};

using Texts = std::vector<std::string>;

// Carrier list frame: the list's body is the inner statement with its numbering wrapper.
std::string Body(const std::string& statement) { return statement.substr(statement.find(" FROM (SELECT ROWNUM")); }

TEST_F(OracleResults, DeliveryListOuterJoinKeepsOnlyTheCarriersDesignatedDeliveries) {
  // Five logistics rows use carriers 1 and 2. Only rows designated 'D' for carrier 1 belong to the
  // list, so row 4 (status 'E') and row 5 (carrier 2) drop out.
  erp_.Exec(
      "INSERT INTO parametro (chave, valor) VALUES ('COD_TIPO_ENDERECO_ENTREGA', '2');"
      "INSERT INTO cliente (cd_cliente, no_cliente, cd_fornecedor) VALUES (10, 'Ana', 500), (20, 'Rui', 600);"
      "INSERT INTO endereco (nreg, cd_cliente, tp_endereco) VALUES (1, 10, 1), (2, 10, 2), (3, 20, 1);"
      "INSERT INTO orcamento (cd_orcamento, cd_sequencia, observacao, cd_cli_fornecedor, nreg_endereco_entrega,"
      "  nreg_endereco_icms) VALUES (100, 1, 'orc', 7, NULL, 1);"
      "INSERT INTO saida_estoque (nr_saida, observacao) VALUES (300, 'saida');"
      "INSERT INTO logistica (cd_logistica, tipo_venda, nr_venda, cd_seq, status, cd_cliente, cd_transportadora,"
      "  obs_desig) VALUES"
      "  (1, 'O', 100, 1, 'D', 10, 1, 'desig'),"   // budget: its tax address, since no delivery address
      "  (2, 'SE', 300, NULL, 'D', 10, 1, NULL),"  // stock issue: the client's address of the parameter's type
      "  (3, 'SE', 300, NULL, 'D', 20, 1, NULL),"  // stock issue, no address of that type: any one address
      "  (4, 'O', 100, 1, 'E', 10, 1, NULL),"      // not designated
      "  (5, 'O', 100, 1, 'D', 10, 2, NULL)");     // another carrier
  const std::string sql = translator_corpus::Find("GetListaLogistica");
  db::Query& q = Open(sql);
  ASSERT_EQ(q.rowCount(), 3u);
  // Row 1 is a budget with no delivery address, so it takes its tax address 1 and the budget's
  // cd_cli_fornecedor 7. Observation and designation are joined with a carriage return.
  EXPECT_EQ(q.row(0).Text("CD_LOGISTICA"), "1");
  EXPECT_EQ(q.row(0).Text("NREG_ENDERECO"), "1");
  EXPECT_EQ(q.row(0).Text("OBS_DESIG"), "orc\rdesig");
  EXPECT_EQ(q.row(0).Text("CD_FORNECEDOR"), "7");
  // Row 2 is a stock issue, so it takes client 10's address of the parameter's type 2. A null
  // designation still leaves the carriage return after 'saida'.
  EXPECT_EQ(q.row(1).Text("CD_LOGISTICA"), "2");
  EXPECT_EQ(q.row(1).Text("NREG_ENDERECO"), "2");
  EXPECT_EQ(q.row(1).Text("OBS_DESIG"), "saida\r");
  EXPECT_EQ(q.row(1).Text("CD_FORNECEDOR"), "500");
  // Client 20 has no address of type 2, so its only address, 3, is taken.
  EXPECT_EQ(q.row(2).Text("CD_LOGISTICA"), "3");
  EXPECT_EQ(q.row(2).Text("NREG_ENDERECO"), "3");
  EXPECT_EQ(q.row(2).Text("CD_FORNECEDOR"), "600");
  EXPECT_EQ((Texts{q.row(0).Text("LINHA"), q.row(1).Text("LINHA"), q.row(2).Text("LINHA")}), (Texts{"1", "2", "3"}));
}

// Model 99 has no row in modelos, yet the outer join keeps the item with an empty model.
TEST_F(OracleResults, OuterJoinedTablesWithoutAMatchStillGiveTheRow) {
  erp_.Exec(
      "INSERT INTO modelos (cd_modelo, ds_modelo) VALUES (1, 'M1');"
      "INSERT INTO marcas (cd_marca, ds_marca) VALUES (1, 'Marca');"
      "INSERT INTO servicos_informado_cotacao_new (nreg, cd_cliente, cd_numero_serie, cd_modelo, cd_marca)"
      "  VALUES (1, 1, 'SN-1', 99, 1);"
      "INSERT INTO itens_numero_serie (cd_itens_numero_serie, cd_cotacao, cd_serv_info_cot_new, defeito)"
      "  VALUES (5, 1, 1, 'quebrado')");
  db::Query& q = Open(translator_corpus::Find("APROPRIACAO_SERVICO_ONLINE_EQUIPAMENTO"));
  ASSERT_EQ(q.rowCount(), 1u);
  EXPECT_EQ(q.row(0).Text("CD_NUMERO_SERIE"), "SN-1");
  EXPECT_EQ(q.row(0).Text("DS_MARCA"), "Marca");
  EXPECT_EQ(q.row(0).Text("DS_MODELO"), "");  // model 99 does not exist: outer-joined null
  EXPECT_EQ(q.row(0).Text("CD_ITENS_NUMERO_SERIE"), "5");
}

TEST_F(OracleResults, PagingNumbersTheOrderedDistinctRowsAndConcatenationSkipsNulls) {
  // Carrier 1's designated rows name clients 40, 10, 10, 30 and 20. Client 50 is out (row 6 is
  // carrier 2, row 7 is status 'F'), and the duplicate 10 collapses, leaving 4 rows numbered in
  // the order 10, 20, 30, 40.
  erp_.Exec(
      "INSERT INTO transportadora (cd_transportadora) VALUES (1), (2);"
      "INSERT INTO cliente (cd_cliente, no_cliente, sobrenome) VALUES"
      "  (40, 'Dora', 'Lima'), (10, 'Ana', NULL), (30, NULL, NULL), (20, 'Bia', 'Reis'), (50, 'Eva', 'Melo');"
      "INSERT INTO logistica (cd_logistica, cd_cliente, cd_transportadora, status) VALUES"
      "  (1, 40, 1, 'D'), (2, 10, 1, 'D'), (3, 10, 1, 'D'), (4, 30, 1, 'D'), (5, 20, 1, 'D'),"
      "  (6, 50, 2, 'D'), (7, 50, 1, 'F')");
  // Body keeps the statement from its numbering subquery onward, so prefixing a select list reuses
  // it either for a count or for a page.
  const std::string body = Body(translator_corpus::Find("GetListaClienteLogistica"));
  EXPECT_EQ(Column(" SELECT COUNT(*) QTD " + body, "QTD"), Texts{"4"});
  // Page 2 to 3 holds clients 20 and 30 with LINHA 2 and 3. Page 5 to 9 lies past the fourth row
  // and is empty.
  EXPECT_EQ(Column(" SELECT * " + body + " WHERE LINHA BETWEEN 2 AND 3", "CD_CLIENTE"), (Texts{"20", "30"}));
  EXPECT_EQ(Column(" SELECT * " + body + " WHERE LINHA BETWEEN 2 AND 3", "LINHA"), (Texts{"2", "3"}));
  // Oracle's || skips the null surname (and a null name) but keeps the blank between them.
  EXPECT_EQ(Column(" SELECT * " + body, "NO_CLIENTE"), (Texts{"Ana ", "Bia Reis", " ", "Dora Lima"}));
  EXPECT_TRUE(Column(" SELECT * " + body + " WHERE LINHA BETWEEN 5 AND 9", "CD_CLIENTE").empty());
}

TEST_F(OracleResults, RownumLimitsTheReceiptsBeforeOrderingThem) {
  std::string rows;
  // Twelve receipts numbered 99 down to 88, all from supplier 1 and with both flags 'N'.
  for (int i = 1; i <= 12; ++i) {
    rows += std::string(i > 1 ? "," : "") + "(" + std::to_string(100 - i) + ", 1, 'N', 'N')";
  }
  erp_.Exec(
      "INSERT INTO fornecedor (cd_fornecedor, ds_fornecedor) VALUES (1, 'F');"
      "INSERT INTO entrada_estoque (nr_entrada, cd_fornecedor, aoencerramento, ao_cancelado) VALUES " +
      rows);
  const std::string body = Body(translator_corpus::Find("GetListaEspelho_Entrada"));
  // The text is cut before the outer page filter, so the count sees every row the inner ROWNUM
  // bound lets through: 9 of the 12, returned in ascending order.
  const std::string all = body.substr(0, body.find(" WHERE LINHA BETWEEN"));
  EXPECT_EQ(Column(" SELECT COUNT(*) QTD " + all, "QTD"), Texts{"9"});
  const Texts picked = Column(" SELECT * " + all, "NR_ENTRADA");
  ASSERT_EQ(picked.size(), 9u);
  for (size_t i = 1; i < picked.size(); ++i) EXPECT_LT(std::stoi(picked[i - 1]), std::stoi(picked[i]));
}

TEST_F(OracleResults, EmptyTextIsNullAndConcatenationReadsNumbersTheBrazilianWay) {
  // 3.5 prints as "3,5" and the trailing NULL adds nothing. NULL || '' and the CASE giving '' are
  // both null. NVL treats '' as null and gives 'vazio', and 0.5 prints as ",5" with no leading
  // zero.
  db::Query& q = Open(
      "SELECT 'Qtde: ' || 3.5 || ' - ' || NULL Q, NULL || '' N, CASE WHEN 1 = 1 THEN '' ELSE 'x' END E, "
      "NVL('', 'vazio') V, 0.5 || '' H FROM DUAL");
  ASSERT_EQ(q.rowCount(), 1u);
  EXPECT_EQ(q.row(0).Text("Q"), "Qtde: 3,5 - ");
  EXPECT_TRUE(q.row(0)["N"].isNull());
  EXPECT_TRUE(q.row(0)["E"].isNull());
  EXPECT_EQ(q.row(0).Text("V"), "vazio");
  EXPECT_EQ(q.row(0).Text("H"), ",5");
  // '' IS NULL holds, so exactly one row comes back.
  EXPECT_EQ(Column("SELECT 1 X FROM DUAL WHERE '' IS NULL", "X"), Texts{"1"});
  // '' = '' is unknown in Oracle, and so is its negation.
  EXPECT_TRUE(Column("SELECT 1 X FROM DUAL WHERE NOT ('' = '')", "X").empty());
}

TEST_F(OracleResults, DateMasksReadTwoDigitYearsTheOracleWay) {
  // RRRR reads a two-digit 24 as 2024 and keeps a four-digit 1998, while RR reads 51 as 1951. On
  // output, RRRR prints four digits and RR prints two.
  db::Query& q = Open(
      "SELECT TO_DATE('15/03/24', 'DD/MM/RRRR') A, TO_DATE('15/03/1998', 'DD/MM/RRRR') B, "
      "TO_DATE('15/03/51', 'DD/MM/RR') C, TO_CHAR(TO_DATE('05/01/2024 13:45:10', 'DD/MM/YYYY HH24:MI:SS'), "
      "'DD/MM/RRRR HH24:MI') D, TO_CHAR(TO_DATE('05/01/2024', 'DD/MM/RRRR'), 'DD/MM/RR') E FROM DUAL");
  EXPECT_EQ(q.row(0).Text("A"), "15/03/2024");
  EXPECT_EQ(q.row(0).Text("B"), "15/03/1998");
  EXPECT_EQ(q.row(0).Text("C"), "15/03/1951");
  EXPECT_EQ(q.row(0).Text("D"), "05/01/2024 13:45");
  EXPECT_EQ(q.row(0).Text("E"), "05/01/24");
}

TEST_F(OracleResults, UnionOrderedByPosition) {
  // ORDER BY 2 sorts on N: C has 1, B has 2 and A has 3.
  EXPECT_EQ(Column("SELECT 'B' L, 2 N FROM DUAL UNION SELECT 'A', 3 FROM DUAL UNION SELECT 'C', 1 FROM DUAL "
                   "ORDER BY 2",
                   "L"),
            (Texts{"C", "B", "A"}));
}

TEST_F(OracleResults, GreatestAndLeastAreNullWhenAnArgumentIs) {
  // Any null argument makes GREATEST null. Without one, LEAST(2, 1) is 1 and GREATEST(-3, 0) is 0.
  db::Query& q = Open("SELECT GREATEST(1, NULL) G, LEAST(2, 1) L, GREATEST(-3, 0) Z FROM DUAL");
  EXPECT_TRUE(q.row(0)["G"].isNull());
  EXPECT_EQ(q.row(0).Text("L"), "1");
  EXPECT_EQ(q.row(0).Text("Z"), "0");
}

TEST_F(OracleResults, DecodeMatchesNullAndFallsBackToTheDefault) {
  // A NULL search value matches a NULL input. 'X' matching nothing takes the default 2, or null
  // when no default is given.
  db::Query& q = Open(
      "SELECT DECODE(NULL, NULL, 'igual', 'diferente') A, DECODE('X', 'Y', 1, 2) B, "
      "DECODE('X', 'Y', 1) C FROM DUAL");
  EXPECT_EQ(q.row(0).Text("A"), "igual");
  EXPECT_EQ(q.row(0).Text("B"), "2");
  EXPECT_TRUE(q.row(0)["C"].isNull());
}

TEST_F(OracleResults, ParameterTextsActAsNumbers) {
  // The parameter values are the texts '10', '3' and '1234,5' but must compare and add as numbers.
  // 5 > 10 fails, 10 + 1 is 11, and going three days back gives 3. A missing key is null, so NVL
  // gives 0 + 2. The corpus statement formats 1234,5 as "R$1.234,50".
  erp_.Exec("INSERT INTO parametro (chave, valor) VALUES ('LIMITE', '10'), ('DIAS', '3'), ('VL_COUVERT', '1234,5')");
  EXPECT_TRUE(Column("SELECT 1 X FROM DUAL WHERE 5 > F_VERIFICA_PARAMETRO('LIMITE')", "X").empty());
  EXPECT_EQ(Column("SELECT F_VERIFICA_PARAMETRO('LIMITE') + 1 X FROM DUAL", "X"), Texts{"11"});
  EXPECT_EQ(Column("SELECT TRUNC(SYSDATE) - TRUNC(SYSDATE - F_VERIFICA_PARAMETRO('DIAS')) X FROM DUAL", "X"),
            Texts{"3"});
  EXPECT_EQ(Column("SELECT NVL(F_VERIFICA_PARAMETRO('AUSENTE'), 0) + 2 X FROM DUAL", "X"), Texts{"2"});
  EXPECT_EQ(Column(translator_corpus::Find("PARAMETRO_VL_COUVERT"), "VALOR"), Texts{"R$1.234,50"});
}

TEST_F(OracleResults, DecimalCommaTextsGoIntoNumberColumns) {
  db::Query writer(*connection_);
  // '3,5' plus '1,25' must be stored as 4,75. Multiplied by 1000, it formats as "4.750,00" with
  // dot grouping and a decimal comma.
  writer.Execute("INSERT INTO itens_logistica (cd_item_logistica, qtd) VALUES (1, '3,5')");
  writer.Execute("UPDATE ITENS_LOGISTICA I SET I.QTD = I.QTD + '1,25' WHERE I.CD_ITEM_LOGISTICA = '1'");
  EXPECT_EQ(Column("SELECT QTD FROM ITENS_LOGISTICA", "QTD"), Texts{"4,75"});
  EXPECT_EQ(Column("SELECT TO_CHAR(QTD * 1000, 'FM999G999G990D90') T FROM ITENS_LOGISTICA", "T"), Texts{"4.750,00"});
}

TEST_F(OracleResults, SequencesGiveNewValuesEachCall) {
  // Two separate statements each draw from the sequence, so the second value must be larger.
  const std::string sql = "SELECT SEQ_LOGISTICA_FOTO.NEXTVAL QTD FROM DUAL";
  const int first = std::stoi(Column(sql, "QTD").at(0));
  const int second = std::stoi(Column(sql, "QTD").at(0));
  EXPECT_GT(second, first);
}

}  // namespace
