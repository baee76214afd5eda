// Statements the translator refuses: every refusal is a TranslateError that names the problem and
// shows the whole statement; nothing is passed on half-translated.
#include <gtest/gtest.h>

#include <string>

#include "db/translator/translator.h"

namespace {

// One refusal case: name becomes the test's suffix, oracle is the input, and reason is a piece of
// text the error message must contain.
struct Refusal {
  const char* name;
  const char* oracle;
  const char* reason;
};

class TranslateRefusal : public ::testing::TestWithParam<Refusal> {};

// Passes only if TranslateUncached throws a TranslateError whose message holds both the reason and
// the whole input. A normal return fails, and other exception types are not caught here.
TEST_P(TranslateRefusal, RaisesAnErrorShowingTheStatement) {
  try {
    db::translator::TranslateUncached(GetParam().oracle);
    FAIL() << "translated: " << GetParam().oracle;
  } catch (const db::TranslateError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().oracle), std::string::npos) << message;
  }
}

// EmptyStatement shows that blank input is refused as a missing SELECT, and TwoStatements shows
// that a ';' followed by more text counts as trailing text. The ROWNUM rows refuse comparison with
// a column, use under OR, and an order key outside the select list. The (+) rows refuse marks on
// two tables, on unqualified columns, on unknown aliases, inside ANSI joins, in circles, and
// outside WHERE.
const Refusal kRefusals[] = {
    {"UnterminatedLiteral", "SELECT 'abc FROM T", "unterminated text literal"},
    {"UnterminatedComment", "SELECT 1 /* FROM T", "unterminated comment"},
    {"UnterminatedQuotedName", "SELECT \"A FROM T", "unterminated quoted name"},
    {"MissingParenthesis", "SELECT NVL(A, 0 FROM T", "expected ')'"},
    {"TrailingText", "SELECT A FROM T WHERE A = 1 1", "unexpected text after the end"},
    {"NotAStatement", "DROP TABLE T", "expected SELECT, INSERT, UPDATE, DELETE"},
    {"StrayCharacter", "SELECT A FROM T WHERE A = @1", "unexpected character"},
    {"EmptyStatement", "   ", "expected SELECT"},
    {"TwoStatements", "SELECT 1 FROM DUAL; SELECT 2 FROM DUAL", "unexpected text after the end"},
    {"RownumAgainstAColumn", "SELECT A FROM T WHERE ROWNUM <= T.N", "ROWNUM compared with something other"},
    {"RownumInsideOr", "SELECT A FROM T WHERE A = 1 OR ROWNUM = 1", "ROWNUM inside a condition"},
    {"RownumOrderKeyOutsideSelectList", "SELECT A FROM T WHERE ROWNUM <= 5 ORDER BY B", "ORDER BY key"},
    {"PlusOnTwoTables", "SELECT 1 FROM A, B, C WHERE A.K(+) = B.K(+)", "two tables"},
    {"PlusOnUnqualifiedColumn", "SELECT 1 FROM A, B WHERE A.K = K(+)", "must be qualified"},
    {"PlusOnUnknownAlias", "SELECT 1 FROM A, B WHERE A.K = Z.K(+)", "not in this FROM clause"},
    {"PlusOnATableInsideAnAnsiJoin", "SELECT 1 FROM A JOIN B ON A.K = B.K, C WHERE C.K = A.K(+)", "ANSI join"},
    {"CircularPlusJoins", "SELECT 1 FROM A, B WHERE A.K = B.K(+) AND B.J = A.J(+)", "circular"},
    {"PlusOutsideWhere", "SELECT A.K(+) FROM A", "(+) outside a WHERE condition"},
    {"ConnectBy", "SELECT A FROM T START WITH A = 1 CONNECT BY PRIOR A = B", "hierarchical"},
    {"NvlWithOneArgument", "SELECT NVL(A) FROM T", "wrong number of arguments to NVL"},
    {"SelectInto", "SELECT A INTO B FROM T", "SELECT INTO"},
};

// Test names come from the name field, so each one must be unique and made only of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Refusals, TranslateRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

// Each of five openers is repeated 100000 times with nothing closed. The translator must throw
// TranslateError rather than recurse that deep.
TEST(TranslateLimits, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  for (const char* open : {"(", "NVL(", "(SELECT ", "-", "NOT "}) {
    std::string sql = "SELECT ";
    for (int i = 0; i < 100000; ++i) sql += open;
    EXPECT_THROW(db::translator::TranslateUncached(sql), db::TranslateError) << open;
  }
}

// Thirty nested NVL calls, each closed with ", 0)", must still translate, so the depth bound lies
// above 30 and below 100000.
TEST(TranslateLimits, NestingWithinTheLimitTranslates) {
  std::string sql = "SELECT ";
  for (int i = 0; i < 30; ++i) sql += "NVL(";
  sql += "1";
  for (int i = 0; i < 30; ++i) sql += ", 0)";
  EXPECT_NO_THROW(db::translator::TranslateUncached(sql + " FROM DUAL"));
}

// The literal alone is kMaxStatementBytes long, so its surrounding text pushes the whole statement
// past the bound.
TEST(TranslateLimits, OversizedStatementIsRefused) {
  const std::string sql = "SELECT '" + std::string(db::translator::kMaxStatementBytes, 'x') + "' FROM DUAL";
  EXPECT_THROW(db::translator::TranslateUncached(sql), db::TranslateError);
}

TEST(TranslateErrors, MessageKeepsAVeryLongStatementWhole) {
  // 5000 spaces sit between the missing ')' and the end marker. The message must still include the
  // marker, so it is not cut short.
  const std::string tail(5000, ' ');
  const std::string sql = "SELECT NVL(A FROM T" + tail + "WHERE B = 'end-marker'";
  try {
    db::translator::TranslateUncached(sql);
    FAIL();
  } catch (const db::TranslateError& e) {
    EXPECT_NE(std::string(e.what()).find("'end-marker'"), std::string::npos);
  }
}

}  // namespace
