// db::StatementRecorder on the stand-in: what the application built, before translation, in the
// order it was sent, procedure calls with their positions; nothing when no recorder is alive.
#include "db/statement_recorder.h"

#include <gtest/gtest.h>

#include "db/cursor.h"
#include "db/error.h"
#include "db/transaction.h"
#include "tests/support/erp_database.h"

namespace {

using Texts = std::vector<std::string>;

// The procedure takes an OUT at position 3 and an INOUT at position 4, and it adds 1 to the INOUT
// value.
class StatementRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    erp_.Exec(R"SQL(
      CREATE TABLE nota (cd_nota numeric, texto varchar2(40), dt_nota date);
      CREATE SCHEMA pck_nota;
      CREATE PROCEDURE pck_nota.p_grava(p_cd numeric, p_texto varchar2, p_data date, OUT p_erro varchar2,
                                        INOUT p_contador numeric)
      LANGUAGE plpgsql AS $$
      BEGIN INSERT INTO nota VALUES (p_cd, p_texto, p_data); p_contador := COALESCE(p_contador, 0) + 1; END;
      $$;
    )SQL");
    conn_ = erp_.Connect();
  }
  testsupport::ErpDatabase erp_;
  std::unique_ptr<db::Connection> conn_;
};

TEST_F(StatementRecorderTest, RecordsEveryStatementAndCallAsBuiltInOrder) {
  // Statements are recorded only while this object lives.
  db::StatementRecorder recorder;
  db::Query q(*conn_);
  // The parameter is recorded below the text with its name upper-cased and its value as a literal
  // with the quote doubled.
  q.Execute("INSERT INTO NOTA (CD_NOTA, TEXTO) VALUES (1, NVL(:TEXTO, 'x'))", {{"texto", db::Value::Text("O'Brien")}});
  // In the recorded text, real newlines become \n, a backslash is doubled and a carriage return
  // becomes \r, so the recorded entry holds no blank line.
  conn_->Execute("UPDATE NOTA\n\n   SET DT_NOTA = SYSDATE, TEXTO = 'a\\nb\r' WHERE CD_NOTA = 1");
  db::StoredProc p(*conn_);
  p.Prepare("PCK_NOTA.P_GRAVA");
  p.SetInteger(0, 2);
  p.SetText(1, "dois");
  // Position 2 is unset and recorded as null, position 3 is an OUT and recorded as "out", and
  // position 4 carries its value 7.
  p.Set(4, db::Value::Integer(7));
  p.Execute();
  // Parameters are listed in order of first use in the text, :D before :N, whatever their order in
  // the map, and :N appears once. Dates are recorded as TO_DATE and numbers bare.
  q.Open("SELECT CD_NOTA FROM NOTA WHERE DT_NOTA >= :D AND CD_NOTA < :N AND CD_NOTA <> :N",
         {{"N", db::Value::Number("10.5")}, {"D", db::Value::FromDateTime({2026, 6, 15, 10, 5, 0})}});
  {
    // Only the cursor's SELECT is recorded, with nothing from the transaction around it.
    db::Transaction transaction(*conn_);
    db::Cursor cursor(*conn_);
    cursor.Open("SELECT TEXTO FROM NOTA WHERE ROWNUM <= 5");
  }
  q.Open("SELECT 1 AS N", {}, db::Sql::kNative);  // the layer's and the fixtures' own SQL: not the ERP's
  // Native text, through Query or ExecuteNative, is never recorded.
  conn_->ExecuteNative("SELECT 2");

  EXPECT_EQ(recorder.Take(),
            (Texts{"INSERT INTO NOTA (CD_NOTA, TEXTO) VALUES (1, NVL(:TEXTO, 'x'))\n  :TEXTO = 'O''Brien'",
                   "UPDATE NOTA\\n\\n   SET DT_NOTA = SYSDATE, TEXTO = 'a\\\\nb\\r' WHERE CD_NOTA = 1",
                   "CALL PCK_NOTA.P_GRAVA(0 => 2, 1 => 'dois', 2 => null, 3 => out, 4 => 7)",
                   "SELECT CD_NOTA FROM NOTA WHERE DT_NOTA >= :D AND CD_NOTA < :N AND CD_NOTA <> :N\n"
                   "  :D = TO_DATE('15/06/2026 10:05:00', 'DD/MM/YYYY HH24:MI:SS')\n  :N = 10.5",
                   "SELECT TEXTO FROM NOTA WHERE ROWNUM <= 5"}));
  EXPECT_EQ(recorder.Take(), Texts{}) << "Take forgets what it gave";
  // The call's in/out value came back from the database; the next call records it as it is sent.
  p.Execute();
  // The procedure raised the INOUT value from 7 to 8.
  EXPECT_EQ(recorder.Take(), Texts{"CALL PCK_NOTA.P_GRAVA(0 => 2, 1 => 'dois', 2 => null, 3 => out, 4 => 8)"});
}

TEST_F(StatementRecorderTest, FailedStatementsAreRecordedAndNothingOutsideARecorder) {
  db::Query q(*conn_);
  q.Open("SELECT CD_NOTA FROM NOTA");  // before any recorder
  {
    db::StatementRecorder recorder;
    // Only one recorder may exist at a time, so a second one throws std::logic_error.
    EXPECT_THROW(db::StatementRecorder second, std::logic_error);
    EXPECT_THROW(q.Open("SELECT NADA FROM NOTA WHERE X = :X", {}), db::Error);
    // A failed statement is still recorded, and a parameter without a value is shown as <missing>.
    EXPECT_EQ(recorder.Take(), Texts{"SELECT NADA FROM NOTA WHERE X = :X\n  :X = <missing>"});
  }
  q.Open("SELECT TEXTO FROM NOTA");  // after it
  db::StatementRecorder recorder;
  // Neither query run outside a recorder's life appears.
  EXPECT_EQ(recorder.Take(), Texts{}) << "a new recorder starts empty";
}

}  // namespace
