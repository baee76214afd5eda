// Translation rules, one statement shape per row: the Oracle text and the PostgreSQL text printed.
#include <gtest/gtest.h>

#include <string>

#include "db/translator/translator.h"

namespace {

// One rule: the test's name suffix, the Oracle input, and the exact text the translator must
// print. Output is compared character for character, so spacing, case and added keywords such as
// AS before column aliases are all part of each rule.
struct Rule {
  const char* name;
  // Bind markers (:name and ?) stay in place. Comments and hints are dropped, call blocks and
  // escapes become CALL, and DELETE without FROM gains it. A lone FROM DUAL disappears, while DUAL
  // joined with other tables becomes a one-row subquery. Quoted upper-case names lose their quotes
  // and mixed-case ones keep them. LIMIT and OFFSET used as names are quoted in lower case. An
  // UPDATE target keeps its alias with AS, but its SET columns lose it.
  const char* oracle;
  // '' becomes NULL anywhere, even in B = ''. || and CONCAT become NULLIF(CONCAT(ora_text(...)),
  // ''), so null parts are skipped and an empty result is null. NVL's numeric fallback is quoted,
  // as in COALESCE(A, '0'). Division casts its left side to NUMERIC. GREATEST and LEAST become
  // null when any argument is. TRIM, SUBSTR and REPLACE are wrapped in NULLIF(..., '').
  const char* postgres;
};

// Holds no state; each row of kRules is one case.
class TranslateRule : public ::testing::TestWithParam<Rule> {};

// Calls TranslateUncached, so the statement cache plays no part. Among the checked shapes, DECODE
// gives a simple CASE for literal search values, IS NULL for a NULL one, IS NOT DISTINCT FROM for
// a column, and no ELSE without a default. MINUS becomes EXCEPT, and mixed set operations are
// parenthesized left to right.
TEST_P(TranslateRule, PrintsThePostgresForm) {
  // In OuterJoinMovesOnlyThePlusConditions, L carries the (+), so C CROSS JOIN EN comes first and
  // LEFT JOIN L follows with the (+) condition in its ON. L.CD_CLIENTE = C.CD_CLIENTE and L.STATUS
  // = 'D' stay in WHERE. OuterJoinWithConstantCondition shows a constant (+) condition also moving
  // into ON, and MultiColumnOuterJoinWithPlusOnTheLeft shows several (+) conditions on one table
  // joined by AND.
  EXPECT_EQ(db::translator::TranslateUncached(GetParam().oracle), GetParam().postgres);
}

// ROWNUM = 1 and <= 5 give LIMIT 1 and LIMIT 5. 10 > ROWNUM gives LIMIT 9, and = 2, which no row
// can satisfy, gives LIMIT 0. With ORDER BY the limit comes first: the limited query is wrapped as
// ROWNUM_Q and ordered outside by the bare column name, except that = 1 over a subquery drops the
// ORDER BY. An aggregate counts over an inner SELECT * ... LIMIT 3 that keeps the alias X. ROWNUM
// in the select list becomes row_number() OVER ().
const Rule kRules[] = {
    {"SysdateIsOrafceSysdateInServerTime", "SELECT SYSDATE FROM DUAL", "SELECT oracle.sysdate()"},
    {"NvlIsCoalesce", "SELECT NVL(A, B) FROM T", "SELECT COALESCE(A, B) FROM T"},
    {"NvlNumberFallbackTakesTheFirstArgumentsType", "SELECT NVL(A, 0), NVL(B, -1.5) FROM T",
     "SELECT COALESCE(A, '0'), COALESCE(B, '-1.5') FROM T"},
    {"Nvl2", "SELECT NVL2(A, 'S', 'N') FROM T", "SELECT CASE WHEN A IS NOT NULL THEN 'S' ELSE 'N' END FROM T"},
    {"NextvalOfSequence", "SELECT SEQ_LOGISTICA_FOTO.NEXTVAL QTD FROM DUAL",
     "SELECT nextval('SEQ_LOGISTICA_FOTO') AS QTD"},
    {"CurrvalOfSchemaSequence", "SELECT ERP.SEQ_X.CURRVAL FROM DUAL", "SELECT currval('ERP.SEQ_X')"},
    {"DualInAJoinBecomesOneRow", "SELECT 1 FROM DUAL D, T WHERE T.A = 1",
     "SELECT 1 FROM (SELECT 'X'::varchar AS DUMMY) AS D, T WHERE T.A = 1"},
    {"RownumInSelectListNumbersRows", "SELECT ROWNUM LINHA, X.* FROM (SELECT A FROM T ORDER BY A) X",
     "SELECT row_number() OVER () AS LINHA, X.* FROM (SELECT A FROM T ORDER BY A) X"},
    {"RownumEqualsOneIsLimitOne", "SELECT A FROM T WHERE B = 1 AND ROWNUM = 1", "SELECT A FROM T WHERE B = 1 LIMIT 1"},
    {"RownumLessOrEqual", "SELECT A FROM T WHERE ROWNUM <= 5", "SELECT A FROM T LIMIT 5"},
    {"RownumLessThanReversed", "SELECT A FROM T WHERE 10 > ROWNUM", "SELECT A FROM T LIMIT 9"},
    {"RownumEqualsTwoNeverHolds", "SELECT A FROM T WHERE ROWNUM = 2", "SELECT A FROM T LIMIT 0"},
    {"RownumOneBeforeOrderByDropsTheOrder", "SELECT * FROM (SELECT A FROM T) WHERE ROWNUM = 1 ORDER BY A",
     "SELECT * FROM (SELECT A FROM T) SUBQ_1 LIMIT 1"},
    {"RownumLimitsBeforeOrderBy",
     "SELECT E.NR_ENTRADA, E.DT_ENTRADA FROM ENTRADA_ESTOQUE E WHERE E.AO_CANCELADO = 'N' and rownum < 10 ORDER BY "
     "E.NR_ENTRADA",
     "SELECT * FROM (SELECT E.NR_ENTRADA, E.DT_ENTRADA FROM ENTRADA_ESTOQUE E WHERE E.AO_CANCELADO = 'N' LIMIT 9) "
     "ROWNUM_Q ORDER BY NR_ENTRADA"},
    {"RownumLimitsBeforeAggregates", "SELECT COUNT(*) FROM T X WHERE X.A = 1 AND ROWNUM <= 3",
     "SELECT COUNT(*) FROM (SELECT * FROM T X WHERE X.A = 1 LIMIT 3) X"},
    {"RownumInScalarSubquery", "SELECT NVL((SELECT I.N FROM I WHERE I.K = T.K AND ROWNUM = 1), 0) N FROM T",
     "SELECT COALESCE((SELECT I.N FROM I WHERE I.K = T.K LIMIT 1), '0') AS N FROM T"},
    {"OuterJoinMovesOnlyThePlusConditions",
     "SELECT C.A FROM LOGISTICA L, CLIENTE C, ENDERECO EN WHERE L.CD_CLIENTE = C.CD_CLIENTE AND EN.CD_CLIENTE = "
     "L.CD_CLIENTE(+) AND L.STATUS = 'D'",
     "SELECT C.A FROM CLIENTE C CROSS JOIN ENDERECO EN LEFT JOIN LOGISTICA L ON EN.CD_CLIENTE = L.CD_CLIENTE "
     "WHERE L.CD_CLIENTE = C.CD_CLIENTE AND L.STATUS = 'D'"},
    {"SeveralTablesOuterJoinedToOne",
     "SELECT 1 FROM N, M, MAR WHERE N.CD_MODELO = M.CD_MODELO(+) AND N.CD_MARCA = MAR.CD_MARCA(+)",
     "SELECT 1 FROM N LEFT JOIN M ON N.CD_MODELO = M.CD_MODELO LEFT JOIN MAR ON N.CD_MARCA = MAR.CD_MARCA"},
    {"MultiColumnOuterJoinWithPlusOnTheLeft",
     "SELECT 1 FROM A, NOTA NF WHERE NF.ID(+) = A.ID AND NF.CD_SERIE(+) = A.CD_SERIE AND A.X = 1",
     "SELECT 1 FROM A LEFT JOIN NOTA NF ON NF.ID = A.ID AND NF.CD_SERIE = A.CD_SERIE WHERE A.X = 1"},
    {"OuterJoinWithConstantCondition", "SELECT 1 FROM A, B WHERE A.K = B.K(+) AND B.T(+) = 'X'",
     "SELECT 1 FROM A LEFT JOIN B ON A.K = B.K AND B.T = 'X'"},
    {"OuterJoinNextToAnsiJoin", "SELECT 1 FROM A JOIN B ON A.K = B.K, C WHERE A.K = C.K(+)",
     "SELECT 1 FROM A JOIN B ON A.K = B.K LEFT JOIN C ON A.K = C.K"},
    {"OuterJoinInsideSubquery", "SELECT (SELECT MAX(Y.V) FROM Y, Z WHERE Y.K = Z.K(+)) M FROM DUAL",
     "SELECT (SELECT MAX(Y.V) FROM Y LEFT JOIN Z ON Y.K = Z.K) AS M"},
    {"SubqueryInFromGetsAnAlias", "SELECT * FROM (SELECT 1 A FROM DUAL)", "SELECT * FROM (SELECT 1 AS A) SUBQ_1"},
    {"EmptyStringIsNull", "SELECT CASE WHEN A = 1 THEN 'S' ELSE '' END Q FROM T WHERE B = ''",
     "SELECT CASE WHEN A = 1 THEN 'S' ELSE NULL END AS Q FROM T WHERE B = NULL"},
    {"ConcatenationSkipsNulls", "SELECT A || ' - ' || B || NULL D FROM T",
     "SELECT NULLIF(CONCAT(ora_text(A), ' - ', ora_text(B)), '') AS D FROM T"},
    {"ConcatFunction", "SELECT CONCAT(A, B) FROM T", "SELECT NULLIF(CONCAT(ora_text(A), ora_text(B)), '') FROM T"},
    {"ConcatenationBindsLikeAddition", "SELECT 'A' || 1 + 2 FROM DUAL",
     "SELECT NULLIF(CONCAT('A', ora_text(1)), '') + 2"},
    {"DecimalCommaTextIsTypedText", "UPDATE T SET QTD = '3,5' WHERE K = '1'",
     "UPDATE T SET QTD = '3,5'::text WHERE K = '1'"},
    {"GreatestIsNullWhenAnArgumentIs", "SELECT GREATEST(E.QTD, 0) FROM E",
     "SELECT CASE WHEN E.QTD IS NULL OR 0 IS NULL THEN NULL ELSE GREATEST(E.QTD, 0) END FROM E"},
    {"LeastLikewise", "SELECT LEAST(A, B, C) FROM T",
     "SELECT CASE WHEN A IS NULL OR B IS NULL OR C IS NULL THEN NULL ELSE LEAST(A, B, C) END FROM T"},
    {"DecodeWithLiteralsIsSimpleCase", "SELECT DECODE(T.K, 'O', 1, 'V', 2, 0) FROM T",
     "SELECT CASE T.K WHEN 'O' THEN 1 WHEN 'V' THEN 2 ELSE 0 END FROM T"},
    {"DecodeMatchesNullWithNull", "SELECT DECODE(X.F, NULL, P.Q, X.R) FROM X",
     "SELECT CASE WHEN X.F IS NULL THEN P.Q ELSE X.R END FROM X"},
    {"DecodeAgainstColumnsIsNullSafe", "SELECT DECODE(A, B, 1) FROM T",
     "SELECT CASE WHEN A IS NOT DISTINCT FROM B THEN 1 END FROM T"},
    {"DecodeWithThirteenArguments", "SELECT DECODE(L.T, 'O', 1, 'V', 2, 'S', 3, 'C', 4, 'T', 5, 'SE', 6) FROM L",
     "SELECT CASE L.T WHEN 'O' THEN 1 WHEN 'V' THEN 2 WHEN 'S' THEN 3 WHEN 'C' THEN 4 WHEN 'T' THEN 5 WHEN 'SE' "
     "THEN 6 END FROM L"},
    {"ToDateKeepsTheMaskForTheStandIn", "SELECT TO_DATE('01/02/24', 'DD/MM/RRRR') FROM DUAL",
     "SELECT ora_to_date('01/02/24', 'DD/MM/RRRR')"},
    {"ToDateWithoutMaskUsesTheBrazilianDefault", "SELECT TO_DATE(A) FROM T",
     "SELECT ora_to_date(A, 'DD/MM/RR') FROM T"},
    {"ToChar", "SELECT TO_CHAR(V, 'FM999G999G990D90'), TO_CHAR(N) FROM T",
     "SELECT ora_to_char(V, 'FM999G999G990D90'), ora_to_char(N) FROM T"},
    {"TextFunctionsReturnNullForEmpty", "SELECT TRIM(A), SUBSTR(B, 1, 2), REPLACE(C, 'x') FROM T",
     "SELECT NULLIF(TRIM(A), ''), NULLIF(SUBSTR(B, 1, 2), ''), NULLIF(REPLACE(C, 'x', ''), '') FROM T"},
    {"TruncKeepsDatesDates", "SELECT TRUNC(SYSDATE) - TRUNC(D, 'MM'), TRUNC(1.5) FROM T",
     "SELECT ora_trunc(oracle.sysdate()) - ora_trunc(D, 'MM'), ora_trunc(1.5) FROM T"},
    {"ChrOfAColumnTakesAnInteger", "SELECT CHR(13), CHR(N) FROM T", "SELECT CHR(13), CHR(CAST(N AS INTEGER)) FROM T"},
    {"IntegerDivisionIsExact", "SELECT 1 / 2, COUNT(*) / 3 FROM T",
     "SELECT CAST(1 AS NUMERIC) / 2, CAST(COUNT(*) AS NUMERIC) / 3 FROM T"},
    {"UnionOrderByPosition", "SELECT A FROM T UNION SELECT B FROM U ORDER BY 1",
     "SELECT A FROM T UNION SELECT B FROM U ORDER BY 1"},
    {"MinusIsExcept", "SELECT A FROM T MINUS SELECT B FROM U", "SELECT A FROM T EXCEPT SELECT B FROM U"},
    {"SetOperationsApplyLeftToRight", "SELECT A FROM T UNION SELECT B FROM U INTERSECT SELECT C FROM V",
     "(SELECT A FROM T UNION SELECT B FROM U) INTERSECT SELECT C FROM V"},
    {"AnalyticRowNumber", "SELECT ROW_NUMBER() OVER (PARTITION BY A ORDER BY B DESC) RN FROM T",
     "SELECT ROW_NUMBER() OVER (PARTITION BY A ORDER BY B DESC) AS RN FROM T"},
    {"LeadOverOrder", "SELECT NVL(LEAD(Q - 1) OVER(ORDER BY Q), '999999') M FROM T",
     "SELECT COALESCE(LEAD(Q - 1) OVER (ORDER BY Q), '999999') AS M FROM T"},
    {"NamedArguments", "SELECT PCK_VENDA.F_CALC(P.CD, NULL, V_ID => 3) FROM P",
     "SELECT PCK_VENDA.F_CALC(P.CD, NULL, V_ID => 3) FROM P"},
    {"UpdateTargetLosesItsAlias", "UPDATE COTACAO C SET C.VL_TOTAL = 1, C.OBS = 'x' WHERE C.CD_COTACAO = '5'",
     "UPDATE COTACAO AS C SET VL_TOTAL = 1, OBS = 'x' WHERE C.CD_COTACAO = '5'"},
    {"QuotedUpperCaseNamesAreOrdinaryNames", "SELECT \"CD_CLIENTE\", \"Mixed\" FROM \"CLIENTE\" C",
     "SELECT CD_CLIENTE, \"Mixed\" FROM CLIENTE C"},
    {"PostgresOnlyReservedWordsAreQuoted", "SELECT T.LIMIT, OFFSET FROM T", "SELECT T.\"limit\", \"offset\" FROM T"},
    {"BindMarkersStayInPlace", "UPDATE I SET QTD = QTD + :vQTD, DT = SYSDATE WHERE NREG = ?",
     "UPDATE I SET QTD = QTD + :vQTD, DT = oracle.sysdate() WHERE NREG = ?"},
    {"CommentsAndHintsAreDropped", "SELECT /*+ INDEX(T I) */ A -- the code\n FROM T", "SELECT A FROM T"},
    {"InsertValues", "INSERT INTO T (A, B) VALUES (SEQ.NEXTVAL, '')",
     "INSERT INTO T (A, B) VALUES (nextval('SEQ'), NULL)"},
    {"InsertSelect", "INSERT INTO T (A) SELECT B FROM U WHERE ROWNUM = 1", "INSERT INTO T (A) SELECT B FROM U LIMIT 1"},
    {"DeleteWithoutFrom", "DELETE T WHERE A = 1", "DELETE FROM T WHERE A = 1"},
    {"CallBlock", "BEGIN PCK_MOBILE.P_X('1', :ERRO); END;", "CALL PCK_MOBILE.P_X('1', :ERRO)"},
    {"CallEscape", "{call P_ATUALIZA_GRADE_ACRESCIMO(1)}", "CALL P_ATUALIZA_GRADE_ACRESCIMO(1)"},
    {"CallStatement", "CALL PCK_X.P_Y()", "CALL PCK_X.P_Y()"},
    {"NotInSubqueryAndExists", "SELECT 1 FROM T WHERE A NOT IN (SELECT B FROM U) AND NOT EXISTS (SELECT 1 FROM V)",
     "SELECT 1 FROM T WHERE A NOT IN (SELECT B FROM U) AND NOT EXISTS (SELECT 1 FROM V)"},
    {"BetweenLikeIsNull", "SELECT 1 FROM T WHERE A BETWEEN 1 AND 2 AND B NOT LIKE 'x%' AND C IS NOT NULL",
     "SELECT 1 FROM T WHERE A BETWEEN 1 AND 2 AND B NOT LIKE 'x%' AND C IS NOT NULL"},
    {"PrecedenceIsKeptWithParentheses", "SELECT 1 FROM T WHERE A = 1 OR B = 2 AND NOT C = 3",
     "SELECT 1 FROM T WHERE A = 1 OR B = 2 AND NOT C = 3"},
    {"NegativeNumbers", "SELECT 1 FROM T WHERE Q <> -1", "SELECT 1 FROM T WHERE Q <> -1"},
    {"CastTypes", "SELECT CAST(A AS VARCHAR2(10)), CAST(B AS NUMBER(10,2)), CAST(C AS DATE) FROM T",
     "SELECT CAST(A AS VARCHAR(10)), CAST(B AS NUMERIC(10,2)), CAST(C AS TIMESTAMP(0)) FROM T"},
    {"ListaggIsStringAgg", "SELECT LISTAGG(A, ', ') WITHIN GROUP (ORDER BY A) FROM T",
     "SELECT NULLIF(STRING_AGG(ora_text(A), ', ' ORDER BY A), '') FROM T"},
};

// Each row's name becomes the test name, so names must be unique and use only letters, digits and
// underscores. A failing rule is reported as Rules/TranslateRule.PrintsThePostgresForm followed by
// that name.
INSTANTIATE_TEST_SUITE_P(Rules, TranslateRule, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<Rule>& param) { return std::string(param.param.name); });

}  // namespace
