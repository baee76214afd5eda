// The paged list frame, exercised through the module list over HTTP: count, page and all-rows
// forms, empty results, log lines, database errors; and the statement text for spliced arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "db/error.h"
#include "list_client.h"
#include "lists/access_lists.h"
#include "lists/paged_list.h"
#include "transfer/schema.h"

namespace {

using liststest::CallList;
using liststest::Column;
using liststest::LogTexts;
using rpctest::HttpClient;
namespace TModulo = transfer::TModulo;
// Class id handed to CallList so that each answer's result[0] is read as a module list.
constexpr transfer::ClassId kModulos = transfer::TListaModulo::Class;

// Two active mobile operators ("Op A" code 1, "Op B" code 2) and 617 modules "M0001".."M0617":
// 1234 rows, row n pairing operator (n-1)/617 with module (n-1)%617+1. Op A may open every module
// whose code is even.
void Seed1234(testsupport::ErpDatabase& erp) {
  // The listing pairs every operator with every module, 2 × 617 = 1234 rows, while
  // operador_modulo_mobile gets the 308 even codes 2..616 for operator 1 only.
  erp.Exec(
      "INSERT INTO operador (cd_operador, no_operador, ao_mobile, ao_ativo) VALUES (1, 'Op A', 'S', 'S'), (2, 'Op B', "
      "'S', 'S');"
      "INSERT INTO modulo_mobile (cd_modulo_mobile, descricao) "
      "  SELECT g, 'M' || lpad(g::text, 4, '0') FROM generate_series(1, 617) g;"
      "INSERT INTO operador_modulo_mobile (cd_operador, cd_modulo_mobile) "
      "  SELECT 1, g FROM generate_series(2, 617, 2) g");
}

// Maps a list row to its module name: row 618 gives 617 % 617 + 1 = 1, "M0001", and row 1234 gives
// 1233 % 617 + 1 = 617, "M0617"; the buffer holds five characters and the terminator.
std::string ModuleName(int row) {
  char name[8];
  std::snprintf(name, sizeof name, "M%04d", (row - 1) % 617 + 1);
  return name;
}

class PagedFrame : public ::testing::Test {
 protected:
  // Each test starts its own server and seeds it, so row counts and log contents begin from the
  // same state.
  void SetUp() override {
    server_ = liststest::StartServer();
    Seed1234(server_->erp());
    client_ = std::make_unique<HttpClient>(server_->http());
  }
  // Only the form and the row range vary between calls; the date defaults to a fixed text and the
  // second argument stays the same.
  liststest::ListAnswer Modulos(const std::string& vTipo, int vInicio, int vFim,
                                const std::string& vData = "12/12/2026") {
    return CallList(*client_, "GetJSONListaModulo", {vData, "1", vTipo, std::to_string(vInicio), std::to_string(vFim)},
                    kModulos);
  }
  std::unique_ptr<rpctest::TestServer> server_;
  std::unique_ptr<HttpClient> client_;
};

TEST_F(PagedFrame, CountFormAnswersOneElementWithTheCountOnly) {
  liststest::ListAnswer answer = Modulos("T", 0, 0);
  ASSERT_EQ(answer.status, 200) << answer.body;
  ASSERT_TRUE(answer.list);
  ASSERT_EQ(answer.list->items().size(), 1u);
  const transfer::Record& element = *answer.list->items()[0];
  // 1234 = 2 operators × 617 modules; the count element carries only Qtd_Registro and leaves every
  // other field empty.
  EXPECT_EQ(element.Get(TModulo::FQtd_Registro), "1234");
  for (transfer::TextField empty :
       {TModulo::FCd_Modulo, TModulo::FDescricao, TModulo::FAcesso, TModulo::FCd_Operador}) {
    EXPECT_EQ(element.Get(empty), "");
  }
  const std::vector<std::string> log = LogTexts(*server_);
  // The count line is looked for anywhere in the log, not at a fixed position.
  EXPECT_NE(std::find(log.begin(), log.end(), "Preparando para receber módulos. Total: 1234"), log.end());
}

struct FormCase {
  const char* vTipo;
  int vInicio, vFim;
  int firstRow;  // 0: no list
  int rows;
};

TEST_F(PagedFrame, PageAndAllRowsFormsReturnTheNumberedRowsInStatementOrder) {
  // Only upper-case "I" pages: 1001..1500 gives 234 rows because just 1234 exist, while "i", "X",
  // "" and "t" give all 1234 rows; an inverted range 600..599 or a start past 1234 answers the
  // JSON null.
  for (const FormCase& c :
       {FormCase{"I", 1, 500, 1, 500}, FormCase{"I", 1001, 1500, 1001, 234}, FormCase{"I", 1234, 1234, 1234, 1},
        FormCase{"i", 1, 500, 1, 1234}, FormCase{"X", 1, 500, 1, 1234}, FormCase{"", 0, 0, 1, 1234},
        FormCase{"t", 0, 0, 1, 1234}, FormCase{"I", 600, 599, 0, 0}, FormCase{"I", 1235, 2000, 0, 0}}) {
    SCOPED_TRACE(std::string("vTipo \"") + c.vTipo + "\" " + std::to_string(c.vInicio) + ".." + std::to_string(c.vFim));
    liststest::ListAnswer answer = Modulos(c.vTipo, c.vInicio, c.vFim);
    ASSERT_EQ(answer.status, 200) << answer.body;
    if (c.rows == 0) {
      EXPECT_EQ(answer.body, "{\"result\":[null]}");
      continue;
    }
    ASSERT_TRUE(answer.list);
    const std::vector<transfer::Record*>& items = answer.list->items();
    ASSERT_EQ(items.size(), static_cast<std::size_t>(c.rows));
    // Checks the first, middle and last elements; for 234 rows starting at 1001 those are indexes
    // 0, 117 and 233, rows 1001, 1118 and 1234.
    for (int i : {0, c.rows / 2, c.rows - 1}) {
      const int row = c.firstRow + i;
      const transfer::Record& element = *items[i];
      EXPECT_EQ(element.Get(TModulo::FDescricao), ModuleName(row)) << "row " << row;
      // Rows 1..617 belong to operator 1, Op A, and the rest to operator 2.
      EXPECT_EQ(element.Get(TModulo::FCd_Operador), row <= 617 ? "1" : "2") << "row " << row;
      const bool even = ((row - 1) % 617 + 1) % 2 == 0;
      // Only Op A has grants, and only for even module codes: row 2 (M0002) is "S", while row 619,
      // the M0002 row of Op B, is "N".
      EXPECT_EQ(element.Get(TModulo::FAcesso), row <= 617 && even ? "S" : "N") << "row " << row;
      EXPECT_EQ(element.Get(TModulo::FQtd_Registro), "");
    }
  }
}

TEST_F(PagedFrame, TheReferenceDateNeverChangesTheResult) {
  // An empty date, an unparsable one, an impossible one and one carrying quotes all give the same
  // 234 rows, so the page answer does not depend on vData.
  for (const char* vData : {"", "não é data", "31/02/2026", "'; DROP TABLE operador; --"}) {
    liststest::ListAnswer answer = Modulos("I", 1001, 1500, vData);
    ASSERT_EQ(answer.status, 200) << answer.body;
    ASSERT_TRUE(answer.list);
    EXPECT_EQ(answer.list->items().size(), 234u) << vData;
  }
}

TEST_F(PagedFrame, LogsEveryStepOfAPageInOrder) {
  // Rows 2..4 give modules M0002 to M0004; the expected list is the whole tail of the log from the
  // first "Criando Querys", so no other line may follow it.
  ASSERT_EQ(Modulos("I", 2, 4).status, 200);
  const std::vector<std::string> log = LogTexts(*server_);
  const auto first = std::find(log.begin(), log.end(), "ListaModulo - Criando Querys");
  ASSERT_NE(first, log.end());
  const std::vector<std::string> expected{"ListaModulo - Criando Querys", "ListaModulo - Query aberta",
                                          "Obtendo Módulo: M0002",        "Obtendo Módulo: M0003",
                                          "Obtendo Módulo: M0004",        "Módulos - Processo Finalizado.",
                                          "----------------------------"};
  EXPECT_EQ(std::vector<std::string>(first, log.end()), expected);
}

// Without a seed the count is "0", and both the page form and another vTipo answer the JSON null.
TEST(PagedFrameEmpty, CountSaysZeroAndTheRowFormsAnswerNullWithTheClosingPair) {
  auto server = liststest::StartServer();
  HttpClient client(server->http());
  liststest::ListAnswer count = CallList(client, "GetJSONListaModulo", {"", "", "T", "0", "0"}, kModulos);
  ASSERT_EQ(count.status, 200) << count.body;
  ASSERT_TRUE(count.list);
  ASSERT_EQ(count.list->items().size(), 1u);
  EXPECT_EQ(count.list->items()[0]->Get(TModulo::FQtd_Registro), "0");

  for (const char* vTipo : {"I", "X"}) {
    rpctest::HttpReply reply = client.Get(rpctest::RestPath("GetJSONListaModulo", {"", "", vTipo, "1", "500"}));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "{\"result\":[null]}") << vTipo;
  }
  // The object form answers the same null.
  EXPECT_EQ(client.Get(rpctest::RestPath("GetListaModulo", {"", "", "I", "1", "500"})).body, "{\"result\":[null]}");

  const std::vector<std::string> log = LogTexts(*server);
  // The last three lines: with no rows, no per-row line sits between "Query aberta" and the
  // closing pair.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 2], "Módulos - Processo Finalizado.");
  EXPECT_EQ(log[log.size() - 1], "----------------------------");
  EXPECT_EQ(log[log.size() - 3], "ListaModulo - Query aberta");
}

TEST(PagedFrameErrors, ADatabaseErrorReachesTheCallerWithoutTheClosingPairAndTheSessionGoesOn) {
  auto server = liststest::StartServer();
  Seed1234(server->erp());
  // Renaming the descricao column makes the list's statement fail in the database while the table
  // and its rows stay in place.
  server->erp().Exec("ALTER TABLE modulo_mobile RENAME COLUMN descricao TO ds_modulo");
  HttpClient client(server->http());
  rpctest::HttpReply reply = client.Get(rpctest::RestPath("GetJSONListaModulo", {"", "", "I", "1", "10"}));
  EXPECT_EQ(reply.status, 500);
  EXPECT_NE(reply.body.find("error"), std::string::npos) << reply.body;
  std::vector<std::string> log = LogTexts(*server);
  ASSERT_FALSE(log.empty());
  // The log stops at "Criando Querys": neither "Query aberta" nor the closing pair was written
  // once the statement failed.
  EXPECT_EQ(log.back(), "ListaModulo - Criando Querys");

  // The same session answers the next call once the table is whole again.
  client.session = reply.sessionId();
  // The column is renamed back before the same session id is reused; the count of 1234 then shows
  // that the session still answers after the failure.
  server->erp().Exec("ALTER TABLE modulo_mobile RENAME COLUMN ds_modulo TO descricao");
  liststest::ListAnswer answer = CallList(client, "GetJSONListaModulo", {"", "", "T", "0", "0"}, kModulos);
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.list->items()[0]->Get(TModulo::FQtd_Registro), "1234");
}

// The statement text a list sends: the head, the body, the key filter and the page clause.
TEST(PagedStatement, SplicesArgumentsOnlyAsQuotedTextOrCheckedNumbers) {
  // The body mixes literal text with named splices; Quoted and Bare refer to entries of args.texts
  // by name.
  const lists::PagedList list{
      .listClass = transfer::TListaModulo::Class,
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * FROM T WHERE A = ", lists::Quoted("vCd_Operador"),
               " AND B = ", lists::Bare("vCd_Cliente"), " ) X "},
      .keyFilter = lists::KeyFilter("CD_T"),
  };
  lists::ListArgs args{
      .vTipo = "I", .vInicio = 1001, .vFim = 1500, .texts = {{"vCd_Operador", "O'Brien"}, {"vCd_Cliente", "-12.5"}}};
  // Trace: O'Brien is quoted with its quote doubled, -12.5 goes in as a number, keyFilter appends
  // the IS NOT NULL test on CD_T, and the page form appends LINHA BETWEEN vInicio AND vFim.
  EXPECT_EQ(lists::BuildStatement(list, args),
            " SELECT *  FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * FROM T WHERE A = 'O''Brien' AND B = -12.5 ) X "
            " WHERE X.CD_T IS NOT NULL) Z WHERE LINHA BETWEEN 1001 AND 1500");
  args.vTipo = "T";
  // The count form swaps the head for COUNT(*) QTD and drops the page clause.
  EXPECT_EQ(lists::BuildStatement(list, args).substr(0, 28), " SELECT COUNT(*) QTD  FROM (");
  EXPECT_TRUE(lists::BuildStatement(list, args).ends_with(" WHERE X.CD_T IS NOT NULL) Z"));
  // Lower-case "i" is not the page form, so no BETWEEN clause is added.
  args.vTipo = "i";
  EXPECT_TRUE(lists::BuildStatement(list, args).ends_with(" WHERE X.CD_T IS NOT NULL) Z"));
  // A bare splice must be a plain number: an expression, empty text, a comma decimal, an exponent
  // or a subquery each throw db::Error instead of being spliced.
  for (const char* notANumber : {"1 OR 1=1", "", "1,5", "1e3", "(SELECT 1)"}) {
    args.texts[1].second = notANumber;
    EXPECT_THROW(lists::BuildStatement(list, args), db::Error) << notANumber;
  }
}

// A list without a page form: "T" counts, "I" gives every row as any other vTipo does.
TEST(PagedStatement, AListWithoutAPageFormAnswersEveryRowForThePageForm) {
  // With pageForm false only "T" is special; every other vTipo, "I" included, builds the
  // whole-list statement.
  const lists::PagedList list{
      .listClass = transfer::TListaModulo::Class,
      .pageForm = false,
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * FROM T ) X "},
      .keyFilter = lists::KeyFilter("CD_T"),
  };
  // There is no BETWEEN clause, so the vInicio 1 and vFim 2 passed below have no effect.
  const std::string whole =
      " SELECT *  FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * FROM T ) X  WHERE X.CD_T IS NOT NULL) Z";
  for (const char* vTipo : {"I", "i", "", "X"}) {
    const lists::ListArgs args{.vTipo = vTipo, .vInicio = 1, .vFim = 2};
    EXPECT_EQ(lists::FormOf(list, args), lists::Form::All) << vTipo;
    EXPECT_EQ(lists::BuildStatement(list, args), whole) << vTipo;
  }
  const lists::ListArgs count{.vTipo = "T", .vInicio = 1, .vFim = 2};
  EXPECT_EQ(lists::FormOf(list, count), lists::Form::Count);
  EXPECT_EQ(
      lists::BuildStatement(list, count),
      " SELECT COUNT(*) QTD  FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * FROM T ) X  WHERE X.CD_T IS NOT NULL) Z");
}

}  // namespace
