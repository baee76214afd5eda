/*
 * Tests the SQL text helpers. QuotedStr wraps a value in quotes and doubles each inner quote.
 * BareNumber returns a plain decimal literal unchanged and throws db::Error with sqlstate 22018
 * for anything else. FindNamedParams and ParamNames find :NAME markers, upper-cased, outside
 * string literals, quoted identifiers, comments, casts, assignments and dollar-quoted bodies.
 */
#include "db/sql_text.h"

#include <gtest/gtest.h>

#include "db/error.h"

namespace {

TEST(QuotedStr, DoublesInnerQuotes) {
  EXPECT_EQ(db::QuotedStr(""), "''");
  EXPECT_EQ(db::QuotedStr("abc"), "'abc'");
  EXPECT_EQ(db::QuotedStr("O'Brien"), "'O''Brien'");
  EXPECT_EQ(db::QuotedStr("'"), "''''");
  // Text that tries to end the literal stays inside one literal, because its quotes are doubled.
  EXPECT_EQ(db::QuotedStr("x' OR '1'='1"), "'x'' OR ''1''=''1'");
  EXPECT_EQ(db::QuotedStr("São João"), "'São João'");
}

TEST(BareNumber, AcceptsNumberLiterals) {
  for (const char* ok : {"0", "12", "-12", "+12", "12.5", "-0.25", ".5", "5.", "00012"})
    EXPECT_EQ(db::BareNumber(ok), ok) << ok;
}

TEST(BareNumber, RefusesEverythingElse) {
  // A comma decimal, an exponent, hex, surrounding spaces, a lone sign or point, and quoted or
  // NULL text are all refused.
  for (const char* bad : {"", " ", "abc", "1 OR 1=1", "1;DROP TABLE X", "12,5", "1e5", "--1", "1-1", "0x10", " 12",
                          "12 ", ".", "-", "1.2.3", "'1'", "NULL"}) {
    EXPECT_FALSE(db::IsBareNumber(bad)) << bad;
    try {
      db::BareNumber(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const db::Error& e) {
      EXPECT_EQ(e.sqlstate(), "22018");
      EXPECT_NE(std::string(e.what()).find("invalid number"), std::string::npos);
    }
  }
}

TEST(NamedParams, FindsNamesOutsideLiteralsAndComments) {
  auto p = db::FindNamedParams(
      "SELECT REPLACE(:STRING,:old,:New) LOTE FROM DUAL WHERE A = ':NOT' AND \"X:Y\" = 1 -- :C\n"
      " AND B::text = :cod /* :D */ AND C := 1 AND E = :COD");
  // Skipped: ':NOT' inside a literal, "X:Y" as an identifier, :C in a line comment, the ::text
  // cast, :D in a block comment and := as assignment. Each occurrence of COD is reported.
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0].name, "STRING");
  EXPECT_EQ(p[1].name, "OLD");
  EXPECT_EQ(p[2].name, "NEW");
  EXPECT_EQ(p[3].name, "COD");
  EXPECT_EQ(p[4].name, "COD");
  // The length 7 counts the colon plus the six letters of STRING.
  EXPECT_EQ(p[0].length, 7u);
}

TEST(NamedParams, NamesEachParameterOnceInTheOrderItFirstOccurs) {
  // :cod and :COD collapse into one name, kept at its first position, and 'x:Y' and :Z are
  // ignored.
  EXPECT_EQ(db::ParamNames("SELECT :cod, 'x:Y' FROM DUAL WHERE A = :X AND B = :COD -- :Z"),
            (std::vector<std::string>{"COD", "X"}));
  EXPECT_TRUE(db::ParamNames("SELECT TO_CHAR(SYSDATE, 'YY') FROM DUAL").empty());
}

TEST(NamedParams, SkipsDollarQuotedBodies) {
  auto p = db::FindNamedParams("DO $$ BEGIN PERFORM :X; END $$; SELECT :Y");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].name, "Y");
}

}  // namespace
