/*
 * Tests db::StoredProc against procedures the fixture creates. Prepare looks a procedure up by
 * name, in any case, and describes its parameters by zero-based position with name, direction and
 * kind. Values set by position stay across Execute calls until ClearValues, and outputs are read
 * back with Get. Unknown names, positions out of range, over-long output numbers and exceptions
 * raised in the procedure all surface as db::Error.
 */
#include "db/stored_proc.h"

#include <gtest/gtest.h>

#include "db/error.h"
#include "db/query.h"
#include "tests/support/erp_database.h"

namespace {

using db::ParamDirection;
using db::Value;
using testsupport::ErpDatabase;

class StoredProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    erp_ = std::make_unique<ErpDatabase>();
    erp_->Exec(R"SQL(
      CREATE SCHEMA pck_teste;
      CREATE TABLE chamada (tipo varchar2(10), valor numeric(15,2), data date, extra varchar2(50));
      -- Positions: 0 tipo, 1 valor, 2 data, 3 OUT codigo, 4 OUT erro, 5 INOUT contador, 6 extra.
      CREATE PROCEDURE pck_teste.p_gera(p_tipo varchar2, p_valor numeric, p_data date,
                                        OUT p_codigo numeric, OUT p_erro varchar2,
                                        INOUT p_contador numeric, p_extra varchar2)
      LANGUAGE plpgsql AS $$
      BEGIN
        INSERT INTO chamada VALUES (p_tipo, p_valor, p_data, p_extra);
        IF p_tipo IS NULL THEN
          p_erro := 'Tipo não informado';
          RETURN;
        END IF;
        p_codigo := 1000 + p_valor;
        p_erro := NULL;
        p_contador := COALESCE(p_contador, 0) + 1;
      END;
      $$;
      CREATE PROCEDURE p_sem_pacote(p_a numeric, INOUT p_b varchar2)
      LANGUAGE plpgsql AS $$ BEGIN p_b := 'recebi ' || p_a || ' e ' || COALESCE(p_b, 'nada'); END; $$;
      CREATE PROCEDURE pck_teste.p_falha(p_msg varchar2)
      LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'Falhou: %', p_msg USING ERRCODE = 'P0001'; END; $$;
      CREATE PROCEDURE pck_teste.p_vazia() LANGUAGE plpgsql AS $$ BEGIN INSERT INTO chamada (tipo) VALUES ('vazia'); END; $$;
    )SQL");
    conn_ = erp_->Connect();
  }
  std::unique_ptr<ErpDatabase> erp_;
  std::unique_ptr<db::Connection> conn_;
};

TEST_F(StoredProcTest, DescribesParametersByPosition) {
  db::StoredProc p(*conn_);
  p.Prepare("PCK_TESTE.P_GERA");
  // Seven parameters, positions 0 to 6, so position 7 is refused both by param and by Set.
  ASSERT_EQ(p.paramCount(), 7u);
  EXPECT_EQ(p.param(0).direction, ParamDirection::kInput);
  EXPECT_EQ(p.param(0).name, "P_TIPO");
  EXPECT_EQ(p.param(1).kind, Value::Kind::kNumber);
  EXPECT_EQ(p.param(2).kind, Value::Kind::kDateTime);
  EXPECT_EQ(p.param(3).direction, ParamDirection::kOutput);
  EXPECT_EQ(p.param(4).direction, ParamDirection::kOutput);
  EXPECT_EQ(p.param(4).kind, Value::Kind::kText);
  EXPECT_EQ(p.param(5).direction, ParamDirection::kInputOutput);
  EXPECT_EQ(p.param(6).direction, ParamDirection::kInput);
  EXPECT_THROW(p.param(7), db::Error);
  EXPECT_THROW(p.Set(7, Value::Integer(1)), db::Error);
}

TEST_F(StoredProcTest, OutputsAreReadBackByPosition) {
  db::StoredProc p(*conn_);
  // A lower-case name finds the same procedure.
  p.Prepare("pck_teste.p_gera");
  p.SetText(0, "C");
  p.Set(1, Value::Number("12.5"));
  p.Set(2, Value::FromDateTime(db::DateTime{2024, 12, 31, 10, 0, 0, 0}));
  p.SetInteger(5, 41);
  p.Execute();
  // p_codigo = 1000 + 12.5 renders as "1012,5", and the INOUT 41 returns as 42.
  EXPECT_EQ(db::RenderForDevice(p.Get(3)), "1012,5");
  EXPECT_TRUE(p.Get(4).isNull());
  EXPECT_EQ(db::RenderForDevice(p.Get(5)), "42");
  // Unset position 6 went as null; the inputs stay as set.
  db::Query q(*conn_);
  q.Open("SELECT TIPO, VALOR, DATA, EXTRA FROM CHAMADA");
  ASSERT_EQ(q.rowCount(), 1u);
  EXPECT_EQ(q.row(0).Text("TIPO"), "C");
  EXPECT_EQ(q.row(0).Text("VALOR"), "12,5");
  EXPECT_EQ(q.row(0).Text("DATA"), "31/12/2024 10:00:00");
  EXPECT_TRUE(q.row(0)["EXTRA"].isNull());
  EXPECT_EQ(p.Get(0).text(), "C");
}

TEST_F(StoredProcTest, ErrorTextOutputReportsFailure) {
  db::StoredProc p(*conn_);
  p.Prepare("PCK_TESTE.P_GERA");
  p.SetText(0, "");  // empty text goes as null, as in Oracle
  p.SetInteger(1, 0);
  p.Execute();
  EXPECT_EQ(p.Get(4).text(), "Tipo não informado");
  // With p_tipo null the procedure returns before assigning p_codigo, so only p_erro is set.
  EXPECT_TRUE(p.Get(3).isNull());
}

TEST_F(StoredProcTest, ValuesPersistBetweenExecutions) {
  db::StoredProc p(*conn_);
  p.Prepare("PCK_TESTE.P_GERA");
  p.SetText(0, "V");
  p.SetInteger(1, 1);
  p.SetInteger(5, 0);
  p.Execute();
  p.Execute();  // the INOUT position now holds the returned 1
  // The INOUT value goes from 0 to 1 to 2.
  EXPECT_EQ(db::RenderForDevice(p.Get(5)), "2");
  p.ClearValues();
  // ClearValues sets every position back to null.
  EXPECT_TRUE(p.Get(0).isNull());
}

TEST_F(StoredProcTest, UnpackagedProcedureLivesInTheErpSchema) {
  db::StoredProc p(*conn_);
  p.Prepare("P_SEM_PACOTE");
  ASSERT_EQ(p.paramCount(), 2u);
  p.SetInteger(0, 7);
  p.Execute();
  // The unset INOUT went as null, so COALESCE gives "nada". SetText then replaces the value
  // returned by the first call.
  EXPECT_EQ(p.Get(1).text(), "recebi 7 e nada");
  p.SetText(1, "algo");
  p.Execute();
  EXPECT_EQ(p.Get(1).text(), "recebi 7 e algo");
}

TEST_F(StoredProcTest, AnOutputNumberLongerThanItsBufferFailsInsteadOfBeingCut) {
  erp_->Exec(
      "CREATE PROCEDURE pck_teste.p_numero(p_digitos numeric, OUT p_n numeric) LANGUAGE plpgsql AS"
      " $$ BEGIN p_n := repeat('9', p_digitos::integer)::numeric; END; $$");
  db::StoredProc p(*conn_);
  p.Prepare("PCK_TESTE.P_NUMERO");
  p.SetInteger(0, 120);
  p.Execute();
  // A 120-digit output comes back whole, while 400 digits make Execute throw.
  EXPECT_EQ(p.Get(1).number(), std::string(120, '9'));
  p.SetInteger(0, 400);
  EXPECT_THROW(p.Execute(), db::Error);
}

TEST_F(StoredProcTest, ProcedureWithoutParameters) {
  db::StoredProc p(*conn_);
  p.Prepare("PCK_TESTE.P_VAZIA");
  // A procedure without parameters still runs, and its insert is visible afterwards.
  EXPECT_EQ(p.paramCount(), 0u);
  p.Execute();
  db::Query q(*conn_);
  q.Open("SELECT COUNT(*) QTD FROM CHAMADA WHERE TIPO = 'vazia'");
  EXPECT_EQ(q.row(0).Text("QTD"), "1");
}

TEST_F(StoredProcTest, UnknownProcedureIsAnError) {
  db::StoredProc p(*conn_);
  try {
    p.Prepare("PCK_TESTE.P_NAO_EXISTE");
    FAIL();
  } catch (const db::Error& e) {
    // The error names the procedure as it was asked for.
    EXPECT_NE(std::string(e.what()).find("PCK_TESTE.P_NAO_EXISTE"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(p.prepared());
  EXPECT_THROW(p.Execute(), db::Error);
  // A name containing a semicolon is refused by Prepare.
  EXPECT_THROW(p.Prepare("X; DROP TABLE CHAMADA"), db::Error);
}

TEST_F(StoredProcTest, RaisedErrorsCarryTheMessage) {
  db::StoredProc p(*conn_);
  p.Prepare("PCK_TESTE.P_FALHA");
  p.SetText(0, "estoque insuficiente");
  try {
    p.Execute();
    FAIL();
  } catch (const db::Error& e) {
    EXPECT_NE(std::string(e.what()).find("Falhou: estoque insuficiente"), std::string::npos) << e.what();
    // The sqlstate set by RAISE reaches db::Error unchanged.
    EXPECT_EQ(e.sqlstate(), "P0001");
  }
}

TEST_F(StoredProcTest, RunsInsideTransactions) {
  db::StoredProc p(*conn_);
  p.Prepare("PCK_TESTE.P_GERA");
  conn_->Begin();
  p.SetText(0, "C");
  p.SetInteger(1, 1);
  p.Execute();
  // The rollback also undoes the procedure's insert, so the call ran inside the connection's
  // transaction.
  conn_->Rollback();
  db::Query q(*conn_);
  q.Open("SELECT COUNT(*) QTD FROM CHAMADA");
  EXPECT_EQ(q.row(0).Text("QTD"), "0");
}

}  // namespace
