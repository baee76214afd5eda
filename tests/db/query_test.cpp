/*
 * Tests db::Query against a fresh ErpDatabase per test, whose table amostra holds three rows
 * chosen to cover nulls, quotes, accents, midnight and non-midnight dates, tiny and huge floats. A
 * query is opened with Oracle-style text, which is translated unless db::Sql::kNative is passed,
 * and its named parameters are bound from a name-to-Value map. Its rows are then read by index, by
 * iteration or through Field. Text renders values for devices (comma decimals, day/month/year
 * dates), while number() and text() give the raw value. Other tests check that long texts, long
 * numbers and many rows fetched in blocks come back whole and in order.
 */
#include "db/query.h"

#include <gtest/gtest.h>

#include "db/error.h"
#include "db/translator/translator.h"
#include "tests/support/erp_database.h"

namespace {

using db::Value;
using testsupport::ErpDatabase;

// Each test builds its own database and connection, so rows inserted or sequences created by one
// test never reach another. The three rows differ on purpose: row 1 has a midnight date, row 2 a
// date with a time, and row 3 is mostly null.
class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    erp_ = std::make_unique<ErpDatabase>();
    erp_->Exec(
        "CREATE TABLE amostra (cd numeric(10), ds varchar2(100), vl numeric(15,2), dt date, ts timestamp, "
        "fl double precision, obs text);"
        "INSERT INTO amostra VALUES (1, 'Pão de queijo', 12.50, '2024-12-31 00:00:00', '2024-12-31 13:45:00', "
        "1e20, NULL);"
        "INSERT INTO amostra VALUES (2, 'Açaí ''grande''', 3, '2024-01-05 08:09:10', NULL, 1.5e-7, 'x');"
        "INSERT INTO amostra VALUES (3, NULL, -0.5, NULL, NULL, -2, NULL);");
    conn_ = erp_->Connect();
  }
  std::unique_ptr<ErpDatabase> erp_;
  std::unique_ptr<db::Connection> conn_;
};

TEST_F(QueryTest, FetchesAllRowsWithUpperCaseColumns) {
  db::Query q(*conn_);
  q.Open("SELECT cd, ds AS descricao, vl FROM amostra ORDER BY cd");
  EXPECT_TRUE(q.active());
  ASSERT_EQ(q.rowCount(), 3u);
  ASSERT_EQ(q.columnCount(), 3u);
  EXPECT_EQ(q.columns()[0].name, "CD");
  EXPECT_EQ(q.columns()[1].name, "DESCRICAO");
  EXPECT_EQ(q.columns()[2].kind, Value::Kind::kNumber);
  // FindColumn ignores case and gives nullopt for an unknown name, while ColumnIndex throws
  // db::Error for the same name.
  EXPECT_EQ(q.FindColumn("Descricao"), 1u);
  EXPECT_EQ(q.FindColumn("nope"), std::nullopt);
  EXPECT_THROW(q.ColumnIndex("nope"), db::Error);
  int n = 0;
  // Rows come in ORDER BY order, and Text renders the numeric CD as "1", "2", "3", which matches
  // the counter.
  for (const db::Row& row : q) {
    EXPECT_EQ(row.Text("cd"), std::to_string(++n));
  }
  EXPECT_EQ(n, 3);
  // Field reads the first row, even after the loop has walked all three.
  EXPECT_EQ(q.Field("DESCRICAO").text(), "Pão de queijo");
  q.Close();
  EXPECT_FALSE(q.active());
  // Close clears the rows as well as the active flag.
  EXPECT_EQ(q.rowCount(), 0u);
}

TEST_F(QueryTest, RendersDatabaseValuesForDevices) {
  db::Query q(*conn_);
  q.Open("SELECT * FROM amostra ORDER BY cd");
  auto r1 = q.row(0), r2 = q.row(1), r3 = q.row(2);
  // Numbers use a comma and drop trailing zeros: 12.50 gives "12,5" and 3 gives "3".
  EXPECT_EQ(r1.Text("VL"), "12,5");
  EXPECT_EQ(r2.Text("VL"), "3");
  EXPECT_EQ(r3.Text("VL"), "-0,5");
  // A date at midnight renders as the day alone, and any other time appends hh:mm:ss.
  EXPECT_EQ(r1.Text("DT"), "31/12/2024");
  EXPECT_EQ(r2.Text("DT"), "05/01/2024 08:09:10");
  EXPECT_EQ(r1.Text("TS"), "31/12/2024 13:45:00");
  // Floats never use an exponent: 1e20 is written out as 21 digits and 1.5e-7 as "0,00000015".
  EXPECT_EQ(r1.Text("FL"), "100000000000000000000");
  EXPECT_EQ(r2.Text("FL"), "0,00000015");
  EXPECT_EQ(r3.Text("FL"), "-2");
  // Null renders as empty text, so only isNull tells it apart from an empty value.
  EXPECT_EQ(r3.Text("DS"), "");
  EXPECT_TRUE(r3["DS"].isNull());
  EXPECT_TRUE(r1["DT"].isDatetime());
  // The doubled quote in the SQL literal is stored as one quote.
  EXPECT_EQ(r2.Text("DS"), "Açaí 'grande'");
}

TEST_F(QueryTest, NamedParametersBindByName) {
  db::Query q(*conn_);
  // :COD and :cod both bind to the single entry "Cod", so names match without regard to case. With
  // text '1', CD = 1 OR CD = 2 selects rows 1 and 2.
  q.Open("SELECT DS FROM AMOSTRA WHERE CD = :COD OR CD = :cod + 1 ORDER BY CD", {{"Cod", Value::Text("1")}});
  ASSERT_EQ(q.rowCount(), 2u);
  EXPECT_EQ(q.row(1).Text("DS"), "Açaí 'grande'");
  q.Open("SELECT REPLACE(:STRING, :OLD, :NEW) LOTE FROM DUAL",
         {{"STRING", Value::Text("L-0001")}, {"OLD", Value::Text("0001")}, {"NEW", Value::Text("0002")}});
  EXPECT_EQ(q.Field("LOTE").text(), "L-0002");
  // Only 12.50 and 3 exceed 2.75, so the count is 2.
  q.Open("SELECT COUNT(*) QTD FROM AMOSTRA WHERE VL > :V", {{"V", Value::Number("2.75")}});
  EXPECT_EQ(q.row(0).Text("QTD"), "2");
  // Only row 1 has 2024-12-31 00:00:00 as its DT.
  q.Open("SELECT COUNT(*) QTD FROM AMOSTRA WHERE DT = :D",
         {{"D", Value::FromDateTime(db::DateTime{2024, 12, 31, 0, 0, 0, 0})}});
  EXPECT_EQ(q.row(0).Text("QTD"), "1");
  // The text sent carries ? placeholders where the named parameters stood.
  EXPECT_NE(q.sentText().find('?'), std::string::npos);
}

TEST_F(QueryTest, MissingParameterValueIsAnError) {
  db::Query q(*conn_);
  try {
    q.Open("SELECT * FROM AMOSTRA WHERE CD = :COD");
    FAIL();
  } catch (const db::Error& e) {
    // The error names the parameter that had no value.
    EXPECT_NE(std::string(e.what()).find("COD"), std::string::npos);
  }
  EXPECT_FALSE(q.active());
}

TEST_F(QueryTest, EmptyTextParameterIsNullAsInOracle) {
  db::Query q(*conn_);
  // The empty text is bound as null, and DS = NULL matches no row.
  q.Open("SELECT COUNT(*) QTD FROM AMOSTRA WHERE DS = :X", {{"X", Value::Text("")}});
  EXPECT_EQ(q.row(0).Text("QTD"), "0");
  q.Execute("INSERT INTO AMOSTRA (CD, DS) VALUES (9, :DS)", {{"DS", Value::Text("")}});
  q.Open("SELECT COUNT(*) QTD FROM AMOSTRA WHERE CD = 9 AND DS IS NULL");
  EXPECT_EQ(q.row(0).Text("QTD"), "1");
}

TEST_F(QueryTest, Utf8TextRoundTrips) {
  const std::string text = "Ação, coração, São Paulo — € 😀 日本";
  db::Query q(*conn_);
  q.Execute("INSERT INTO AMOSTRA (CD, DS) VALUES (10, :DS)", {{"DS", Value::Text(text)}});
  // kNative sends PostgreSQL's length() unchanged. It counts characters, so 33 shows that
  // multibyte characters arrived intact.
  q.Open("SELECT ds, length(ds) n FROM amostra WHERE cd = 10", {}, db::Sql::kNative);
  EXPECT_EQ(q.row(0).Text("DS"), text);
  EXPECT_EQ(q.row(0).Text("N"), "33");
  // Native text may omit FROM.
  q.Open("SELECT 'Módulo ' || 'Logística' ds", {}, db::Sql::kNative);
  EXPECT_EQ(q.row(0).Text("DS"), "Módulo Logística");
}

TEST_F(QueryTest, LongTextArrivesWhole) {
  std::string big;
  // Each step adds 3 characters in 5 UTF-8 bytes, so 5000 steps give 15000 characters in 25000
  // bytes.
  for (int i = 0; i < 5000; ++i) big += "çá" + std::to_string(i % 10);
  db::Query q(*conn_);
  q.Execute("INSERT INTO AMOSTRA (CD, OBS) VALUES (11, :OBS)", {{"OBS", Value::Text(big)}});
  q.Open("SELECT OBS FROM AMOSTRA WHERE CD = 11");
  EXPECT_EQ(q.row(0).Text("OBS"), big);
  // Characters outside the BMP straddle the driver's pieces at odd offsets.
  std::string emoji = "a";
  for (int i = 0; i < 1500; ++i) emoji += "😀";
  q.Execute("UPDATE AMOSTRA SET OBS = :OBS WHERE CD = 11", {{"OBS", Value::Text(emoji)}});
  q.Open("SELECT OBS FROM AMOSTRA WHERE CD = 11");
  EXPECT_EQ(q.row(0).Text("OBS"), emoji);
}

TEST_F(QueryTest, ManyRowsInBlocksKeepOrderNullsAndKinds) {
  db::Query q(*conn_);
  // 200 rows: T is null when g is a multiple of 3, D is null when g is a multiple of 5, and V = g
  // / 4.0.
  q.Open(
      "SELECT g AS n, CASE WHEN g % 3 = 0 THEN NULL ELSE 'linha ' || g END AS t, g / 4.0 AS v, "
      "CASE WHEN g % 5 = 0 THEN NULL ELSE timestamp '2024-01-01' + g * interval '1 hour' END AS d "
      "FROM generate_series(1, 200) g ORDER BY g",
      {}, db::Sql::kNative);
  ASSERT_EQ(q.rowCount(), 200u);
  for (std::size_t i = 0; i < 200; ++i) {
    const int g = static_cast<int>(i) + 1;
    const auto row = q.row(i);
    ASSERT_EQ(row.Text("N"), std::to_string(g));
    EXPECT_EQ(row["T"].isNull(), g % 3 == 0) << g;
    if (g % 3 != 0) {
      EXPECT_EQ(row.Text("T"), "linha " + std::to_string(g));
    }
    // Exact float equality holds because every quarter is exact in binary.
    EXPECT_EQ(db::AsFloat(row["V"]), g / 4.0);
    EXPECT_EQ(row["D"].isNull(), g % 5 == 0) << g;
  }
  EXPECT_EQ(q.row(0).Text("D"), "01/01/2024 01:00:00");
  // Row 23 is g = 24, that is 24 hours past midnight, which gives 2024-01-02 00:00 and renders as
  // the date alone.
  EXPECT_EQ(q.row(23).Text("D"), "02/01/2024");
}

TEST_F(QueryTest, ValuesLongerThanTheirBufferArriveWhole) {
  // An unbounded varchar is described with 255 characters and a text without a size: both are fetched
  // in blocks with a bounded buffer, and longer values must not be cut, whatever their row in a block.
  for (const char* cast : {"varchar", "text"}) {
    db::Query q(*conn_);
    // Row i holds (i + 1) * 100 'ç', so row 70 holds 7000 characters in 14000 bytes. W's nulls on
    // every seventh row check that null flags stay aligned after long values.
    q.Open(std::string("SELECT g AS n, repeat('ç', g * 100)::") + cast +
               " AS v, CASE WHEN g % 7 = 0 THEN NULL ELSE 'x' END AS w FROM generate_series(1, 70) g ORDER BY g",
           {}, db::Sql::kNative);
    ASSERT_EQ(q.rowCount(), 70u);
    for (std::size_t i = 0; i < 70; ++i) {
      std::string expected;
      for (std::size_t k = 0; k < (i + 1) * 100; ++k) expected += "ç";
      ASSERT_EQ(q.row(i)["V"].text(), expected) << cast << " " << i;
      EXPECT_EQ(q.row(i)["W"].isNull(), (i + 1) % 7 == 0) << cast << " " << i;
    }
  }
}

TEST_F(QueryTest, NumbersLongerThanAnyBufferArriveWhole) {
  // 300 nines, a point and 20 ones, 321 characters. For g = 3 the CASE has no branch, so N is
  // null.
  const std::string big = std::string(300, '9') + "." + std::string(20, '1');
  const std::string sql =
      "SELECT g, (repeat('9', 300) || '.' || repeat('1', 20))::numeric * CASE g WHEN 1 THEN 1 WHEN 2 THEN -1 END AS n,"
      " 12.5 AS small";
  // Alone and beside a long text column.
  for (const std::string& extra : {std::string(), std::string(", repeat('x', 9000)::text AS t")}) {
    db::Query q(*conn_);
    q.Open(sql + extra + " FROM generate_series(1, 3) g ORDER BY g", {}, db::Sql::kNative);
    ASSERT_EQ(q.rowCount(), 3u);
    // number() gives the canonical text with a point, not the device rendering with a comma.
    EXPECT_EQ(q.row(0)["N"].number(), big) << extra;
    EXPECT_EQ(q.row(1)["N"].number(), "-" + big) << extra;
    EXPECT_TRUE(q.row(2)["N"].isNull()) << extra;
    EXPECT_EQ(q.row(1)["SMALL"].number(), "12.5") << extra;
  }
}

// Whole-number columns are fetched as integers, other numbers as text: each arrives as the same
// number, at the limits of its type, and beyond 64 bits where the type allows it.
TEST_F(QueryTest, WholeNumbersArriveExactAtTheirLimits) {
  struct Case {
    const char* type;
    const char* low;
    const char* high;
  };
  // Each type is read at its low limit, zero, null and its high limit. numeric(19) and numeric(38)
  // reach beyond 9223372036854775807, the largest 64-bit value.
  const Case cases[] = {
      {"smallint", "-32768", "32767"},
      {"integer", "-2147483648", "2147483647"},
      {"bigint", "-9223372036854775808", "9223372036854775807"},
      {"numeric(10)", "-9999999999", "9999999999"},
      {"numeric(18)", "-999999999999999999", "999999999999999999"},
      {"numeric(19)", "-9999999999999999999", "9999999999999999999"},
      {"numeric(38)", "-99999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
      {"numeric(12,2)", "-9999999999.99", "9999999999.99"},
  };
  for (const Case& c : cases) {
    db::Query q(*conn_);
    q.Open(std::string("SELECT v::") + c.type + " AS v FROM (VALUES (1, '" + c.low + "'), (2, '0'), (3, NULL), (4, '" +
               c.high + "')) t(k, v) ORDER BY k",
           {}, db::Sql::kNative);
    ASSERT_EQ(q.rowCount(), 4u) << c.type;
    EXPECT_EQ(q.row(0)["V"].number(), c.low) << c.type;
    EXPECT_EQ(q.row(1)["V"].number(), "0") << c.type;
    EXPECT_TRUE(q.row(2)["V"].isNull()) << c.type;
    EXPECT_EQ(q.row(3)["V"].number(), c.high) << c.type;
  }
}

TEST_F(QueryTest, BinaryColumnsArriveAsBytes) {
  // The escaped backslash reaches SQL as a bytea hex literal of three bytes, the first a zero
  // byte.
  erp_->Exec("UPDATE empresa SET logotipo = NULL; INSERT INTO empresa (id, logotipo) VALUES (1, '\\x00ff10'::bytea)");
  db::Query q(*conn_);
  q.Open("SELECT LOGOTIPO FROM EMPRESA WHERE ID = 1");
  // The length-3 string keeps the leading zero byte.
  EXPECT_EQ(q.row(0)["LOGOTIPO"].text(), std::string("\x00\xff\x10", 3));
}

TEST_F(QueryTest, EmptyResultHasColumnsAndNoRows) {
  db::Query q(*conn_);
  q.Open("SELECT CD, DS FROM AMOSTRA WHERE 1 = 0");
  EXPECT_EQ(q.rowCount(), 0u);
  EXPECT_EQ(q.columnCount(), 2u);
  // An empty result still has columns, but Field finds no row and throws.
  EXPECT_EQ(q.begin(), q.end());
  EXPECT_THROW(q.Field("CD"), db::Error);
}

TEST_F(QueryTest, ExecuteReportsAffectedRows) {
  db::Query q(*conn_);
  // Rows 1 and 2 satisfy CD <= 2, and no row has CD 99.
  EXPECT_EQ(q.Execute("UPDATE AMOSTRA SET OBS = 'y' WHERE CD <= :N", {{"N", Value::Integer(2)}}), 2);
  EXPECT_EQ(q.Execute("DELETE FROM AMOSTRA WHERE CD = 99"), 0);
}

TEST_F(QueryTest, OracleTextPassesTheTranslatorHookOnce) {
  const std::string oracle = "SELECT CD FROM AMOSTRA WHERE CD = 1";
  db::Query q(*conn_);
  q.Open(oracle);
  // The sent text equals one application of TranslateOracleToPostgres. PrepareText translates by
  // default and returns the text unchanged under kNative.
  EXPECT_EQ(q.sentText(), db::TranslateOracleToPostgres(oracle));
  EXPECT_EQ(conn_->PrepareText(oracle), db::TranslateOracleToPostgres(oracle));
  EXPECT_EQ(conn_->PrepareText(oracle, db::Sql::kNative), oracle);
}

TEST_F(QueryTest, NativeModeSendsTextUnchanged) {
  db::Query q(*conn_);
  q.Open("SELECT 1::int AS x, 'a'::text AS y", {}, db::Sql::kNative);
  EXPECT_EQ(q.row(0).Text("X"), "1");
  EXPECT_EQ(q.sentText(), "SELECT 1::int AS x, 'a'::text AS y");
}

TEST_F(QueryTest, SequencesGiveIncreasingValues) {
  erp_->Exec("CREATE SEQUENCE seq_teste");
  db::Query q(*conn_);
  q.Open("SELECT nextval('seq_teste') QTD", {}, db::Sql::kNative);
  // nextval is PostgreSQL syntax, so it is sent natively, and AsInteger reads the count as an
  // integer.
  const auto a = db::AsInteger(q.Field("QTD"));
  q.Open("SELECT nextval('seq_teste') QTD", {}, db::Sql::kNative);
  EXPECT_GT(db::AsInteger(q.Field("QTD")), a);
}

}  // namespace
