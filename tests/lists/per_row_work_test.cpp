// Per-row work of the frame (nested statements filling an element's array) and the quoted and bare
// splices, run on a session module against the stand-in, as later list authors will use them.
#include <gtest/gtest.h>

#include "db/error.h"
#include "db/query.h"
#include "db/sql_text.h"
#include "list_client.h"
#include "lists/paged_list.h"
#include "session/server_methods.h"

namespace {

namespace TCliente = transfer::TCliente;
namespace TEnderecoCliente = transfer::TEnderecoCliente;

// Operators as "clients", each with its registered modules as nested "addresses".
lists::PagedList OperatorsWithModules(lists::Fragment operatorFilter) {
  // operatorFilter is spliced after O.CD_OPERADOR >=, so a value of 1 keeps every operator; the
  // log writes "Cliente: " with NO_OPERADOR for each row and "Total: " for the count.
  return lists::PagedList{
      .listClass = transfer::TListaCliente::Class,
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT O.CD_OPERADOR, O.NO_OPERADOR FROM OPERADOR O WHERE "
               "O.CD_OPERADOR >= ",
               std::move(operatorFilter), " ORDER BY O.CD_OPERADOR) X "},
      .keyFilter = lists::KeyFilter("CD_OPERADOR"),
      .fields = {{"CD_OPERADOR", TCliente::FCd_Cliente}, {"NO_OPERADOR", TCliente::FNome_Cliente}},
      .countField = TCliente::FQtd_Registro,
      .log = {.countPrefix = "Total: ",
              .rowPrefix = "Cliente: ",
              .nameColumn = "NO_OPERADOR",
              .closing = "Fim.",
              .dashes = 30},
      .perRow =
          [](lists::RowContext& row) {
            // The nested query runs on the module's own connection for the current row, with that
            // row's CD_OPERADOR spliced in quoted.
            db::Query nested(row.module.FDConnection());
            nested.Open(
                "SELECT M.CD_MODULO_MOBILE, M.DESCRICAO FROM OPERADOR_MODULO_MOBILE OM, MODULO_MOBILE M "
                "WHERE OM.CD_MODULO_MOBILE = M.CD_MODULO_MOBILE AND OM.CD_OPERADOR = " +
                db::QuotedStr(row.query.row(row.row).Text("CD_OPERADOR")) + " ORDER BY M.CD_MODULO_MOBILE");
            // Each nested row is copied into a record made by the factory, which adds one element
            // under FEnderecoCliente of the current client element.
            lists::FillRows(
                nested,
                {{"CD_MODULO_MOBILE", TEnderecoCliente::FCd_Endereco}, {"DESCRICAO", TEnderecoCliente::FDs_Endereco}},
                [&]() -> transfer::Record& { return row.list.Add(row.element, TCliente::FEnderecoCliente); });
          },
  };
}

class PerRowWork : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = liststest::StartServer();
    // Ana holds both modules, Bia none and Caio module 2, which gives the nested texts checked
    // below.
    server_->erp().Exec(
        "INSERT INTO operador (cd_operador, no_operador) VALUES (1, 'Ana'), (2, 'Bia'), (3, 'Caio');"
        "INSERT INTO modulo_mobile (cd_modulo_mobile, descricao) VALUES (1, 'Vendas'), (2, 'Coleta');"
        "INSERT INTO operador_modulo_mobile (cd_operador, cd_modulo_mobile) VALUES (1, 1), (1, 2), (3, 2)");
    session::ModuleEnvironment environment;
    const std::string database = server_->erp().connectionString();
    // The module connects to the same database as the test server through its connection string.
    environment.credentials = [database] { return config::ConnectionCredentials{"", "", database}; };
    module_ = std::make_unique<session::TServerMethods1>(std::move(environment));
  }
  std::unique_ptr<rpctest::TestServer> server_;
  std::unique_ptr<session::TServerMethods1> module_;
};

TEST_F(PerRowWork, FillsNestedArraysInTheRowFormsOnly) {
  const lists::PagedList list = OperatorsWithModules(lists::Quoted("vCd_Operador"));
  // vTipo "" is the whole-list form, and vCd_Operador 1 keeps operators 1 to 3.
  lists::ListArgs args{.vTipo = "", .texts = {{"vCd_Operador", "1"}}};
  std::unique_ptr<transfer::List> result = lists::RunList(*module_, list, args);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->items().size(), 3u);
  std::vector<std::string> nested;
  for (const transfer::Record* cliente : result->items()) {
    std::string text = cliente->Get(TCliente::FNome_Cliente) + ":";
    for (const transfer::Record* e : cliente->items(TCliente::FEnderecoCliente)) {
      text += " " + e->Get(TEnderecoCliente::FCd_Endereco) + "=" + e->Get(TEnderecoCliente::FDs_Endereco);
    }
    nested.push_back(text);
  }
  EXPECT_EQ(nested, (std::vector<std::string>{"Ana: 1=Vendas 2=Coleta", "Bia:", "Caio: 2=Coleta"}));

  // Count form: one element with Qtd_Registro 3 and no nested entries, so perRow did not add
  // anything.
  args.vTipo = "T";
  result = lists::RunList(*module_, list, args);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->items()[0]->Get(TCliente::FQtd_Registro), "3");
  EXPECT_TRUE(result->items()[0]->items(TCliente::FEnderecoCliente).empty());

  const std::vector<std::string> log = liststest::LogTexts(*server_);
  // The whole-list call ends with Caio's row line, "Fim." and 30 dashes; the count call then adds
  // its own three lines.
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[log.size() - 6], "Cliente: Caio");
  EXPECT_EQ(log[log.size() - 5], "Fim.");
  EXPECT_EQ(log[log.size() - 4], std::string(30, '-'));
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"Total: 3", "Fim.", std::string(30, '-')}));
}

TEST_F(PerRowWork, AFailingRowEndsTheCallWithoutTheClosingLines) {
  lists::PagedList list = OperatorsWithModules(lists::Bare("vCd_Operador"));
  // Replacing perRow with a query on a table that does not exist makes the first row's nested
  // query throw.
  list.perRow = [](lists::RowContext& row) {
    db::Query nested(row.module.FDConnection());
    nested.Open("SELECT * FROM TABELA_QUE_NAO_EXISTE");
  };
  lists::ListArgs args{.vTipo = "I", .vInicio = 1, .vFim = 2, .texts = {{"vCd_Operador", "2"}}};
  // Rows 1..2 with filter 2 start at Bia; her row line is the last in the log, so it is written
  // before perRow runs and no closing lines follow.
  EXPECT_THROW(lists::RunList(*module_, list, args), db::Error);
  EXPECT_EQ(liststest::LogTexts(*server_).back(), "Cliente: Bia");

  // A bare argument that is no number never reaches the database.
  args.texts[0].second = "0 OR 1=1";
  // The bare splice rejects "0 OR 1=1" before the list runs, so the log gains no line.
  EXPECT_THROW(lists::RunList(*module_, list, args), db::Error);
  EXPECT_EQ(liststest::LogTexts(*server_).back(), "Cliente: Bia");

  // The session's connection still serves.
  list = OperatorsWithModules(lists::Bare("vCd_Operador"));
  args.texts[0].second = "2";
  std::unique_ptr<transfer::List> result = lists::RunList(*module_, list, args);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->items().size(), 2u);
}

}  // namespace
