// The RetornaSelect frame over HTTP: exact statements, vWhere, "NULL" arguments, names outside the
// catalogue, the log line, the data-set answer read back, and the read-only rule.
#include <gtest/gtest.h>

#include "data_set_reader.h"
#include "db/query.h"
#include "queries/named_query.h"

namespace {

using queriestest::Answer;
using queriestest::RetornaSelect;

// Three rows: codes 1 and 2 have TIPO 'S' and code 3 has 'R'. Only row 1 carries a time of day,
// which the DateTime check below relies on.
constexpr const char* kAgenda =
    "INSERT INTO v_agendamento_mobile (tipo, cd_agendamento, dt_agendamento, cd_cliente, no_cliente)"
    " VALUES ('S', 1, '2026-06-15 08:30:00', 10, 'Ana'), ('S', 2, '2026-06-16', 11, 'Bruno'),"
    "        ('R', 3, '2026-06-17', 12, 'Carla')";

// Each test gets a fresh server holding kAgenda's rows and a client bound to that server's HTTP
// port.
class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = queriestest::StartServer();
    // The rows are inserted before the client exists, so the first call already sees them.
    server_->erp().Exec(kAgenda);
    client_ = std::make_unique<rpctest::HttpClient>(server_->http());
  }
  // Counts through a separate database connection, outside the HTTP session, so only changes
  // visible to other connections show. table is concatenated as is, so it may carry a WHERE
  // clause.
  std::string CountOf(const std::string& table) {
    auto connection = server_->erp().Connect();
    db::Query query(*connection);
    query.Open("SELECT COUNT(*) N FROM " + table);
    return query.row(0).Text("N");
  }
  std::unique_ptr<rpctest::TestServer> server_;
  std::unique_ptr<rpctest::HttpClient> client_;
};

// The statement a call sends, for the names whose text does not depend on the database.
TEST(Statement, IsTheEntryThenVWhereUnchanged) {
  struct Case {
    const char* name;
    queries::QueryArgs args;
    std::string expected;
  } cases[] = {
      {"named, no vWhere", {"AGENDA_RESIDUO"}, "SELECT * FROM V_AGENDAMENTO_MOBILE WHERE TIPO = 'S' "},
      {"named, vWhere right after the trailing blank",
       {"AGENDA_RESIDUO", "AND CD_AGENDAMENTO = 2 ORDER BY 1"},
       "SELECT * FROM V_AGENDAMENTO_MOBILE WHERE TIPO = 'S' AND CD_AGENDAMENTO = 2 ORDER BY 1"},
      {"lower-case name: vWhere alone", {"agenda_residuo", "SELECT 1 FROM DUAL"}, "SELECT 1 FROM DUAL"},
      {"unknown name, no vWhere: empty", {"X"}, ""},
      {"device statement then vWhere",
       {"PESQUISA_CAMPO_DINAMICO_VENDA", " WHERE 1 = 1", "", "SELECT 'a' A FROM DUAL"},
       "SELECT 'a' A FROM DUAL WHERE 1 = 1"},
      {"quotes doubled in vOperador",
       {"DASHBOARD_META_OPERADOR_TOTAL", "", "1' OR '1'='1", "15/06/2026"},
       "PCK_UTILITARIOS.F_META_OPERADOR_TOTAL('1'' OR ''1''=''1',TO_DATE('15/06/2026', 'DD/MM/RRRR')) VL_META "},
  };
  // Every parameter lookup yields an empty string, so only entries whose text needs no database
  // values are compared exactly.
  const auto noParameter = [](std::string_view) { return std::string(); };
  for (const Case& c : cases) {
    const std::string statement = queries::BuildStatement(c.args, noParameter);
    // This entry is checked by substring because its statement holds more text. The second check
    // proves that no single quote of vOperador survives undoubled: 1' OR '1'='1 must appear as
    // '1'' OR ''1''=''1'.
    if (c.args.vTipo == std::string("DASHBOARD_META_OPERADOR_TOTAL")) {
      EXPECT_NE(statement.find(c.expected), std::string::npos) << c.name << ": " << statement;
      EXPECT_EQ(statement.find("'1' OR"), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(statement, c.expected) << c.name;
    }
  }
}

TEST_F(Frame, NamedStatementWithAndWithoutVWhere) {
  // "NULL" means no vWhere, so the entry's TIPO = 'S' filter alone gives codes 1 and 2.
  Answer all = RetornaSelect(*client_, "AGENDA_RESIDUO", "NULL");
  ASSERT_EQ(all.status, 200) << all.body;
  EXPECT_EQ(all.dataSet.Column("CD_AGENDAMENTO"), (std::vector<std::string>{"1", "2"}));

  // vWhere is appended to the entry, so only code 2 remains.
  Answer narrowed = RetornaSelect(*client_, "AGENDA_RESIDUO", "AND CD_AGENDAMENTO = 2");
  ASSERT_EQ(narrowed.status, 200) << narrowed.body;
  EXPECT_EQ(narrowed.dataSet.Column("NO_CLIENTE"), (std::vector<std::string>{"Bruno"}));

  // The default arguments are used; the answer must be the one row of TIPO 'R'.
  Answer recycled = RetornaSelect(*client_, "AGENDA_RECICLADO");
  ASSERT_EQ(recycled.status, 200) << recycled.body;
  EXPECT_EQ(recycled.dataSet.Column("CD_AGENDAMENTO"), (std::vector<std::string>{"3"}));
}

TEST_F(Frame, NameOutsideTheCatalogueRunsVWhereAlone) {
  // Name matching is case-sensitive, so the lower-case name and the empty name count as outside
  // the catalogue, just as an unknown one does.
  for (const char* vTipo : {"agenda_residuo", "QUALQUER", ""}) {
    // With no entry, vWhere is the whole statement, giving only the TIPO 'R' row.
    Answer answer = RetornaSelect(*client_, vTipo, "SELECT NO_CLIENTE FROM V_AGENDAMENTO_MOBILE WHERE TIPO = 'R'");
    ASSERT_EQ(answer.status, 200) << vTipo << ": " << answer.body;
    EXPECT_EQ(answer.dataSet.ColumnNames(), (std::vector<std::string>{"NO_CLIENTE"})) << vTipo;
    EXPECT_EQ(answer.dataSet.Column("NO_CLIENTE"), (std::vector<std::string>{"Carla"})) << vTipo;
  }
}

TEST_F(Frame, EmptyStatementIsAnErrorAndTheSessionGoesOn) {
  struct Case {
    const char* vTipo;
    const char* vWhere;
    const char* vOutrasInformacoes;
  } cases[] = {{"QUALQUER", "NULL", "NULL"}, {"PESQUISA_CAMPO_DINAMICO_VENDA", "NULL", "NULL"}, {"X", "   ", "NULL"}};
  for (const Case& c : cases) {
    Answer answer = RetornaSelect(*client_, c.vTipo, c.vWhere, "NULL", c.vOutrasInformacoes);
    EXPECT_EQ(answer.status, 500) << c.vTipo;
    EXPECT_NE(answer.body.find("vazia"), std::string::npos) << answer.body;
  }
  // The same client and session still get a 200 after three failures.
  EXPECT_EQ(RetornaSelect(*client_, "AGENDA_RECICLADO").status, 200);
}

TEST_F(Frame, EveryCallWritesOneLogLineBeforeTheStatementRuns) {
  RetornaSelect(*client_, "AGENDA_RESIDUO");
  // This call fails in the database but must still log its line, because logging comes first.
  RetornaSelect(*client_, "QUALQUER", "SELECT * FROM TABELA_QUE_NAO_EXISTE");
  RetornaSelect(*client_, "agenda_reciclado");
  std::vector<std::string> lines = rpctest::LogTexts(*server_);
  // rfind at position 0 tests for a prefix; lines starting "ServerMethods - " are dropped, leaving
  // only RetornaSelect lines.
  std::erase_if(lines, [](const std::string& line) { return line.rfind("ServerMethods - ", 0) == 0; });
  // vTipo is logged exactly as sent, lower case included, and in call order.
  EXPECT_EQ(lines, (std::vector<std::string>{"RetornaSelect - AGENDA_RESIDUO", "RetornaSelect - QUALQUER",
                                             "RetornaSelect - agenda_reciclado"}));
}

TEST_F(Frame, AnswerReadsBackIntoTheStatementsColumnsAndRows) {
  Answer answer = RetornaSelect(
      *client_, "QUALQUER",
      "SELECT CD_AGENDAMENTO, NO_CLIENTE, DT_AGENDAMENTO, CD_AGENDAMENTO / 4 QUARTO, NULL NADA, 'Ação \"x\"' TEXTO,"
      " CD_AGENDAMENTO CD_AGENDAMENTO FROM V_AGENDAMENTO_MOBILE WHERE TIPO = 'S' ORDER BY CD_AGENDAMENTO DESC");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const queriestest::DataSet& set = answer.dataSet;
  // The second CD_AGENDAMENTO alias comes back as CD_AGENDAMENTO_1, because column names must stay
  // unique.
  EXPECT_EQ(set.ColumnNames(), (std::vector<std::string>{"CD_AGENDAMENTO", "NO_CLIENTE", "DT_AGENDAMENTO", "QUARTO",
                                                         "NADA", "TEXTO", "CD_AGENDAMENTO_1"}));
  ASSERT_EQ(set.rows.size(), 2u);
  // Numbers map to FmtBCD, text to WideString and timestamps to DateTime.
  EXPECT_EQ(set.columns[0].dataType, "FmtBCD");
  EXPECT_EQ(set.columns[1].dataType, "WideString");
  EXPECT_EQ(set.columns[2].dataType, "DateTime");
  using Row = std::vector<std::optional<std::string>>;
  // Rows arrive in ORDER BY ... DESC order, so code 2 comes first. 2 / 4 gives 0.5, not 0, which
  // shows numeric rather than integer division. The NULL column is absent from "Original" and
  // reads as nullopt. Timestamps read as yyyymmddThhmmss text.
  EXPECT_EQ(set.rows[0], (Row{"2", "Bruno", "20260616T000000", "0.5", std::nullopt, "Ação \"x\"", "2"}));
  EXPECT_EQ(set.rows[1], (Row{"1", "Ana", "20260615T083000", "0.25", std::nullopt, "Ação \"x\"", "1"}));

  // A result with no rows still carries the view's columns, including ENDERECO, which kAgenda
  // never fills.
  Answer empty = RetornaSelect(*client_, "AGENDA_RESIDUO", "AND 1 = 0");
  ASSERT_EQ(empty.status, 200) << empty.body;
  EXPECT_EQ(empty.dataSet.ColumnNames(), (std::vector<std::string>{"TIPO", "CD_AGENDAMENTO", "DT_AGENDAMENTO",
                                                                   "CD_CLIENTE", "NO_CLIENTE", "ENDERECO"}));
  EXPECT_TRUE(empty.dataSet.rows.empty());
}

TEST_F(Frame, TextWithoutABoundIsAMemoHoweverLong) {
  std::string longText;
  // Each 'ç' is two bytes in UTF-8, so the expected text is 80000 bytes long.
  for (int i = 0; i < 40000; ++i) longText += "ç";
  server_->erp().Exec("CREATE TABLE nota_longa (texto TEXT); INSERT INTO nota_longa VALUES (repeat('ç', 40000))");
  Answer answer = RetornaSelect(*client_, "QUALQUER",
                                "SELECT N.TEXTO, 'curto' CURTO, V.NO_CLIENTE FROM NOTA_LONGA N,"
                                " V_AGENDAMENTO_MOBILE V WHERE V.CD_AGENDAMENTO = 1");
  ASSERT_EQ(answer.status, 200) << answer.body.substr(0, 500);
  const queriestest::DataSet& set = answer.dataSet;
  ASSERT_EQ(set.columns.size(), 3u);
  // An unbounded TEXT column becomes WideMemo; short text columns stay WideString.
  EXPECT_EQ(set.columns[0].dataType, "WideMemo");
  EXPECT_EQ(set.columns[2].dataType, "WideString");
  ASSERT_EQ(set.rows.size(), 1u);
  EXPECT_EQ(set.rows[0][0], longText);
}

TEST_F(Frame, FreeStatementsRunWithoutTheRightsOfADatabaseSuperuser) {
  // The database user from the server settings is spliced into the literal, and its role must not
  // be a superuser.
  Answer role = RetornaSelect(*client_, "QUALQUER",
                              "SELECT CASE WHEN ROLSUPER THEN 'S' ELSE 'N' END SUPER FROM PG_ROLES WHERE ROLNAME = '" +
                                  server_->erp().settings().user + "'");
  ASSERT_EQ(role.status, 200) << role.body;
  EXPECT_EQ(role.dataSet.Column("SUPER"), (std::vector<std::string>{"N"}));
  for (const char* statement :
       {"SELECT PG_READ_FILE('/etc/hostname') X FROM DUAL", "SELECT PG_LS_DIR('/') X FROM DUAL"}) {
    Answer answer = RetornaSelect(*client_, "QUALQUER", statement);
    EXPECT_EQ(answer.status, 500) << statement << ": " << answer.body;
    EXPECT_NE(answer.body.find("permission denied"), std::string::npos) << answer.body;
  }
}

TEST_F(Frame, AsciiAnswerEscapesEveryCharacterAboveAscii) {
  rpctest::HttpReply reply = client_->Get(
      rpctest::RestPath("RetornaSelect", {"X", "SELECT 'Ação' TEXTO FROM DUAL", "NULL", "NULL", "NULL", "NULL"}) +
      "?ascii=true");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_NE(reply.body.find("\"A\\u00e7\\u00e3o\""), std::string::npos) << reply.body;
  // Parsing the escaped body must give back the same UTF-8 text.
  EXPECT_EQ(queriestest::ReadDataSets(reply.body)[""].At(0, "TEXTO"), "Ação");
}

// Only reads: writes and second statements are refused, nothing changes, the session goes on.
TEST_F(Frame, StatementsThatWriteAreRefusedAndChangeNothing) {
  // The function's body inserts a row with NO_CLIENTE 'x', so calling it from a SELECT is a write
  // hidden inside a read.
  server_->erp().Exec(
      "CREATE FUNCTION grava_agenda() RETURNS integer LANGUAGE sql AS"
      " $$ INSERT INTO v_agendamento_mobile (tipo, no_cliente) VALUES ('S', 'x'); SELECT 1 $$");
  // The count is taken through a separate connection before any call, for comparison after each
  // one.
  const std::string before = CountOf("V_AGENDAMENTO_MOBILE");
  struct Case {
    const char* what;
    const char* vTipo;
    const char* vWhere;
  } cases[] = {
      {"free DELETE", "X", "DELETE FROM V_AGENDAMENTO_MOBILE"},
      {"free UPDATE", "X", "UPDATE V_AGENDAMENTO_MOBILE SET NO_CLIENTE = 'x'"},
      {"second statement after a named one", "AGENDA_RESIDUO", "; DELETE FROM V_AGENDAMENTO_MOBILE"},
      {"two statements", "X", "SELECT 1 FROM DUAL; DELETE FROM V_AGENDAMENTO_MOBILE"},
      {"a query calling a function that writes", "X", "SELECT GRAVA_AGENDA() X FROM DUAL"},
      {"a CTE that deletes", "X", "WITH D AS (DELETE FROM V_AGENDAMENTO_MOBILE RETURNING 1) SELECT * FROM D"},
  };
  // Each case must fail and leave the row count unchanged.
  for (const Case& c : cases) {
    Answer answer = RetornaSelect(*client_, c.vTipo, c.vWhere);
    EXPECT_EQ(answer.status, 500) << c.what << ": " << answer.body;
    EXPECT_EQ(CountOf("V_AGENDAMENTO_MOBILE"), before) << c.what;
  }
  // Checks that the function's insert never landed, even briefly committed and removed.
  EXPECT_EQ(CountOf("V_AGENDAMENTO_MOBILE WHERE NO_CLIENTE = 'x'"), "0");
  // The session still answers a named call with both TIPO 'S' rows after all the refusals.
  Answer after = RetornaSelect(*client_, "AGENDA_RESIDUO");
  EXPECT_EQ(after.status, 200) << after.body;
  EXPECT_EQ(after.dataSet.rows.size(), 2u);
}

TEST_F(Frame, StatementFailingAtExecutionIsTheCallsError) {
  struct Case {
    const char* what;
    const char* vTipo;
    const char* vWhere;
    const char* message;
  } cases[] = {
      {"vWhere that breaks the statement", "AGENDA_RESIDUO", "AND COLUNA_INEXISTENTE = 1", "coluna_inexistente"},
      {"a failure while the first rows are computed", "X",
       "SELECT 1 / (CD_AGENDAMENTO - 1) X FROM V_AGENDAMENTO_MOBILE", "division by zero"},
  };
  for (const Case& c : cases) {
    Answer answer = RetornaSelect(*client_, c.vTipo, c.vWhere);
    EXPECT_EQ(answer.status, 500) << c.what << ": " << answer.body;
    EXPECT_NE(answer.body.find(c.message), std::string::npos) << c.what << ": " << answer.body;
    // rfind at position 0 tests for a prefix: the error body must begin with {"error":.
    EXPECT_EQ(answer.body.rfind("{\"error\":", 0), 0u) << answer.body;
  }
  // A call after the execution errors must still succeed on the same session.
  EXPECT_EQ(RetornaSelect(*client_, "AGENDA_RECICLADO").status, 200);
}

}  // namespace
