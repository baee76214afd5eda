// The access lists over HTTP: operators, modules, basic data, parameters by module and the dynamic
// fields of the sales order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "db/query.h"
#include "list_client.h"
#include "transfer/schema.h"

namespace {

using liststest::CallList;
using liststest::Column;
using liststest::LogTexts;
using rpctest::HttpClient;
namespace TOperador = transfer::TOperador;

// Three operators listed (1 with a principal stock in its default company, 2 whose principal stock
// belongs to another company, 3 without stocks) and two left out (4 inactive, 5 not mobile).
constexpr const char* kOperators =
    "INSERT INTO empresa (id, nome_empresa) VALUES (1, 'Matriz'), (2, 'Filial');"
    "INSERT INTO estoque (cd_estoque, descricao, id) VALUES (1, 'Central', 1), (2, 'Loja', 1), (3, 'Sul', 2);"
    "INSERT INTO parametro (chave, valor) VALUES ('AO_UTILIZA_GESTAO_AMBIENTAL', 'S'), ('TAB_PRECO_UTIL', '9');"
    "INSERT INTO operador (cd_operador, no_operador, senha, supervisao, nivel_aprovacao, cd_categoria,"
    "                      ao_libera_rel_comissao, tab_preco_util, ao_mobile_ordem_sequencial, ao_mobile, ao_ativo)"
    " VALUES (1, 'Ana', cript('s3nh@', 'QPLUNA-VORTE'), 'S', 3, 7, 'S', '5', 'N', 'S', 'S'),"
    "        (2, 'Bruno', cript('1234', 'QPLUNA-VORTE'), 'N', 1, 8, 'N', NULL, 'S', 'S', 'S'),"
    "        (3, 'Carla', NULL, 'N', NULL, NULL, 'N', '2', 'N', 'S', 'S'),"
    "        (4, 'Davi', cript('1234', 'QPLUNA-VORTE'), 'N', 1, 1, 'N', NULL, 'N', 'S', 'N'),"
    "        (5, 'Eva', cript('1234', 'QPLUNA-VORTE'), 'N', 1, 1, 'N', NULL, 'N', 'N', 'S');"
    "INSERT INTO operador_empresa (cd_operador, id, padrao) VALUES (1, 1, 'S'), (1, 2, 'N'), (2, 1, 'S'), (2, 2, 'N');"
    "INSERT INTO operador_estoque (cd_operador, cd_estoque, ao_principal)"
    " VALUES (1, 2, 'N'), (1, 1, 'S'), (2, 3, 'S'), (2, 2, 'N')";

// Keys each record by its operator-code text so the tests can look rows up regardless of the order
// the list returns them in; a repeated code would overwrite the earlier entry, so the map size
// counts distinct codes.
std::map<std::string, const transfer::Record*> ByCode(const transfer::List& list) {
  std::map<std::string, const transfer::Record*> byCode;
  for (const transfer::Record* element : list.items()) byCode[element->Get(TOperador::FCd_Operador)] = element;
  return byCode;
}

// Each test gets a fresh server loaded with kOperators and an HTTP client bound to it. The data is
// inserted before the client exists, so every call sees the same three listed operators and two
// excluded ones.
class OperatorList : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = liststest::StartServer();
    server_->erp().Exec(kOperators);
    client_ = std::make_unique<HttpClient>(server_->http());
  }
  // Calls GetJSONListaOperador with vTipo as the third argument. As the tests below show, "I"
  // gives the page form, "T" gives the count form, and any other value gives the full list. Page 1
  // with size 10 is large enough to hold all three listed operators.
  liststest::ListAnswer Operadores(const std::string& vTipo) {
    return CallList(*client_, "GetJSONListaOperador", {"", "99", vTipo, "1", "10"}, transfer::TListaOperador::Class);
  }
  std::unique_ptr<rpctest::TestServer> server_;
  std::unique_ptr<HttpClient> client_;
};

// Operators 4 (inactive) and 5 (not mobile) must be absent. Each field of the three listed rows is
// checked, including the fallbacks taken when the operator's own value is missing.
TEST_F(OperatorList, PageListsActiveMobileOperatorsWithEveryField) {
  liststest::ListAnswer answer = Operadores("I");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ASSERT_TRUE(answer.list);
  // Rows are compared by code, not by position, because this test asserts no order.
  auto byCode = ByCode(*answer.list);
  ASSERT_EQ(byCode.size(), 3u) << answer.body;
  ASSERT_TRUE(byCode.count("1") && byCode.count("2") && byCode.count("3")) << answer.body;

  const transfer::Record& ana = *byCode["1"];
  EXPECT_EQ(ana.Get(TOperador::FNo_Operador), "Ana");
  // The password was stored through cript with the default key and comes back as its original
  // text.
  EXPECT_EQ(ana.Get(TOperador::FSenha), "s3nh@");
  EXPECT_EQ(ana.Get(TOperador::FSupervisao), "S");
  EXPECT_EQ(ana.Get(TOperador::FNivel_Aprovacao), "3");
  EXPECT_EQ(ana.Get(TOperador::FCd_Categoria), "7");
  // Ana's own tab_preco_util of '5' is used instead of the TAB_PRECO_UTIL parameter '9'; Bruno
  // below has NULL and gets '9'.
  EXPECT_EQ(ana.Get(TOperador::FTabela_Preco), "5");
  // Ana's principal stock 1 belongs to company 1, which is her default company, so it is reported.
  // Her non-principal stock 2 is ignored.
  EXPECT_EQ(ana.Get(TOperador::FCd_Estoque), "1");
  EXPECT_EQ(ana.Get(TOperador::FAo_Libera_Rel_Comissao), "S");
  EXPECT_EQ(ana.Get(TOperador::FAo_Ordem_Sequencial), "N");
  // The record count stays empty in page rows; only the count form fills it.
  EXPECT_EQ(ana.Get(TOperador::FQtd_Registro), "");

  const transfer::Record& bruno = *byCode["2"];
  EXPECT_EQ(bruno.Get(TOperador::FSenha), "1234");
  EXPECT_EQ(bruno.Get(TOperador::FTabela_Preco), "9") << "falls back to the TAB_PRECO_UTIL parameter";
  EXPECT_EQ(bruno.Get(TOperador::FCd_Estoque), "0") << "principal stock outside the default company";
  EXPECT_EQ(bruno.Get(TOperador::FAo_Ordem_Sequencial), "S");

  const transfer::Record& carla = *byCode["3"];
  EXPECT_EQ(carla.Get(TOperador::FCd_Estoque), "0") << "no stock at all";
  // NULL password and NULL approval level come back as empty text rather than failing the row.
  EXPECT_EQ(carla.Get(TOperador::FSenha), "");
  EXPECT_EQ(carla.Get(TOperador::FNivel_Aprovacao), "");

  // In the page form every row carries the AO_UTILIZA_GESTAO_AMBIENTAL parameter, which is 'S'
  // here.
  for (const transfer::Record* element : answer.list->items()) EXPECT_EQ(element->Get(TOperador::FAo_Ambiental), "S");
}

TEST_F(OperatorList, EnvironmentalFlagOnlyInThePageFormAndCountCountsOnly) {
  // "X", the empty text and lowercase "i" all take the full-list form, so the match on "I" is
  // case-sensitive. Each of these calls still returns all three operators.
  for (const char* vTipo : {"X", "", "i"}) {
    liststest::ListAnswer all = Operadores(vTipo);
    ASSERT_EQ(all.status, 200) << all.body;
    ASSERT_EQ(all.list->items().size(), 3u);
    for (const transfer::Record* element : all.list->items()) {
      EXPECT_EQ(element->Get(TOperador::FAo_Ambiental), "") << vTipo;
      EXPECT_FALSE(element->Get(TOperador::FNo_Operador).empty());
    }
  }
  // The count form returns a single synthetic row that holds only Qtd_Registro, 3 here; the
  // operator fields stay empty.
  liststest::ListAnswer count = Operadores("T");
  ASSERT_EQ(count.status, 200) << count.body;
  ASSERT_EQ(count.list->items().size(), 1u);
  const transfer::Record& element = *count.list->items()[0];
  EXPECT_EQ(element.Get(TOperador::FQtd_Registro), "3");
  EXPECT_EQ(element.Get(TOperador::FAo_Ambiental), "");
  EXPECT_EQ(element.Get(TOperador::FCd_Operador), "");
}

// The count call logs its total line and then a closing pair. The page call logs one line per
// operator and then its own closing pair.
TEST_F(OperatorList, LogsEachOperatorAndTheClosingPair) {
  ASSERT_EQ(Operadores("T").status, 200);
  ASSERT_EQ(Operadores("I").status, 200);
  std::vector<std::string> log = LogTexts(*server_);
  const auto count = std::find(log.begin(), log.end(), "Preparando para receber operador. Total: 3");
  ASSERT_NE(count, log.end());
  // The tail is taken from the total line on, so log lines written earlier, such as server
  // start-up, do not affect the check. Its 8 entries are the total at 0, the closing pair at 1 and
  // 2, three operator lines at 3 to 5, and the second closing pair at 6 and 7.
  std::vector<std::string> rest(count, log.end());
  ASSERT_EQ(rest.size(), 8u);
  EXPECT_EQ(rest[1], "Operador - Processo Finalizado.");
  EXPECT_EQ(rest[2], "----------------------------");
  // A multiset is used because the order of the per-operator lines is not asserted.
  std::multiset<std::string> rows(rest.begin() + 3, rest.begin() + 6);
  EXPECT_EQ(rows, (std::multiset<std::string>{"Obtendo Operador: Ana", "Obtendo Operador: Bruno",
                                              "Obtendo Operador: Carla"}));
  EXPECT_EQ(rest[6], "Operador - Processo Finalizado.");
  EXPECT_EQ(rest[7], "----------------------------");
}

TEST_F(OperatorList, TheEnvironmentalParameterIsReadInThePageFormOnly) {
  // A parameter function that fails for the environmental key shows which forms read it.
  server_->erp().Exec(
      "CREATE OR REPLACE FUNCTION f_verifica_parametro(p_chave varchar2) RETURNS varchar2 LANGUAGE plpgsql STABLE AS $$"
      " BEGIN"
      "   IF p_chave = 'AO_UTILIZA_GESTAO_AMBIENTAL' THEN RAISE EXCEPTION 'parametro ambiental lido'; END IF;"
      "   RETURN (SELECT valor FROM parametro WHERE chave = p_chave);"
      " END $$");
  // The count and full-list forms still succeed, which shows that they never call the parameter
  // function for the environmental key.
  for (const char* vTipo : {"T", "X", ""}) EXPECT_EQ(Operadores(vTipo).status, 200) << vTipo;
  liststest::ListAnswer page = Operadores("I");
  // The page form reads the key, so the raised exception reaches the client as a 500 response with
  // the exception text in its body.
  EXPECT_EQ(page.status, 500);
  EXPECT_NE(page.body.find("parametro ambiental lido"), std::string::npos) << page.body;
  // Three closing pairs: the failed page wrote none.
  const std::vector<std::string> log = LogTexts(*server_);
  // The three successful calls each wrote one closing line.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Operador - Processo Finalizado."), 3);
}

// The password key comes from AccessListSettings instead of the default. Its embedded quote is
// doubled in the SQL literal, 'OUTRA''CHAVE', so the stored value is built with the same key text.
TEST(OperatorPasswordKey, TheKeyIsASettingSplicedAsQuotedText) {
  lists::AccessListSettings settings;
  settings.passwordKey = "OUTRA'CHAVE";
  auto server = liststest::StartServer(settings);
  server->erp().Exec(
      "INSERT INTO operador (cd_operador, no_operador, senha, ao_mobile, ao_ativo)"
      " VALUES (1, 'Ana', cript('abc', 'OUTRA''CHAVE'), 'S', 'S')");
  HttpClient client(server->http());
  liststest::ListAnswer answer =
      CallList(client, "GetJSONListaOperador", {"", "", "X", "0", "0"}, transfer::TListaOperador::Class);
  ASSERT_EQ(answer.status, 200) << answer.body;
  ASSERT_TRUE(answer.list);
  // Getting "abc" back shows that the configured key, quote included, reached the query intact as
  // quoted text.
  EXPECT_EQ(answer.list->items()[0]->Get(TOperador::FSenha), "abc");
}

// Every active mobile operator is paired with every module, and Acesso says whether a link row
// exists. Inactive operator 40 and non-mobile operator 50 are dropped, and 40's link to module 1
// is dropped with them.
TEST(ModuleMatrix, PairsEveryActiveMobileOperatorWithEveryModuleByNameThenDescription) {
  auto server = liststest::StartServer();
  server->erp().Exec(
      "INSERT INTO operador (cd_operador, no_operador, ao_mobile, ao_ativo) VALUES"
      " (10, 'Zeca', 'S', 'S'), (20, 'Ana', 'S', 'S'), (30, 'Maria', 'S', 'S'), (40, 'Inativo', 'S', 'N'),"
      " (50, 'Escritorio', 'N', 'S');"
      "INSERT INTO modulo_mobile (cd_modulo_mobile, descricao) VALUES (1, 'Vendas'), (2, 'Coleta'), (3, 'Logistica'),"
      " (4, 'Inventario');"
      "INSERT INTO operador_modulo_mobile (cd_operador, cd_modulo_mobile) VALUES (20, 1), (20, 3), (30, 2), (10, 4), "
      "(40, 1)");
  HttpClient client(server->http());
  liststest::ListAnswer count =
      CallList(client, "GetJSONListaModulo", {"", "", "T", "0", "0"}, transfer::TListaModulo::Class);
  ASSERT_EQ(count.status, 200) << count.body;
  // 3 listed operators × 4 modules = 12 rows.
  EXPECT_EQ(count.list->items()[0]->Get(transfer::TModulo::FQtd_Registro), "12");

  // GetListaModulo with an empty vTipo returns every row of the matrix without paging.
  liststest::ListAnswer all = CallList(client, "GetListaModulo", {"", "", "", "0", "0"}, transfer::TListaModulo::Class);
  ASSERT_EQ(all.status, 200) << all.body;
  ASSERT_TRUE(all.list);
  std::vector<std::string> rows;
  for (const transfer::Record* e : all.list->items()) {
    rows.push_back(e->Get(transfer::TModulo::FCd_Operador) + " " + e->Get(transfer::TModulo::FCd_Modulo) + " " +
                   e->Get(transfer::TModulo::FDescricao) + " " + e->Get(transfer::TModulo::FAcesso));
  }
  // Rows are ordered by operator name (Ana 20, Maria 30, Zeca 10) and then by module description
  // (Coleta, Inventario, Logistica, Vendas). For example, Ana links to modules 1 and 3, so Vendas
  // and Logistica are S and the other two are N.
  EXPECT_EQ(rows,
            (std::vector<std::string>{"20 2 Coleta N", "20 4 Inventario N", "20 3 Logistica S", "20 1 Vendas S",  //
                                      "30 2 Coleta S", "30 4 Inventario N", "30 3 Logistica N", "30 1 Vendas N",  //
                                      "10 2 Coleta N", "10 4 Inventario S", "10 3 Logistica N", "10 1 Vendas N"}));
}

// Shared by the parameter, basic data and dynamic field tests. It holds the logistics keys, the
// restaurant keys, the sales-order dynamic keys and the sync day count.
constexpr const char* kParameters =
    "INSERT INTO parametro (chave, valor) VALUES"
    " ('UTILIZA_VOLUME_LOGISTICA', 'S'), ('PERMITE_LOGISTICA_PARCIAL', 'N'),"
    " ('AO_TIPO_CONTROLE_RESTAURANTE', 'M'), ('COD_CLIENTE_CONSUMIDOR', '1'),"
    " ('NOME_CAMPO_DINAMICO_1_VENDAS', 'Pedido do cliente'), ('NOME_CAMPO_DINAMICO_2_VENDAS', 'Comprador'),"
    " ('AO_OBRIGA_VINCULO_COMANDA_CLIENTE', 'N'), ('NO_COUVERT', 'Couvert'), ('VL_COUVERT', '1234,5'),"
    " ('PERCENTUAL_TX_SERVICO', '10'), ('AO_OBRIGA_DINAMICO_VENDA', 'S'), ('QTD_PAGINACAO_PRODUTO_MOBILE', '50'),"
    " ('QUANTIDADE_DIA_SINCRONISMO', '7')";

// Keys with the same text collapse into one entry, with the last value winning. The std::map also
// sorts the keys, so comparisons ignore row order.
std::map<std::string, std::string> KeyValues(const transfer::List& list) {
  std::map<std::string, std::string> values;
  for (const transfer::Record* e : list.items())
    values[e->Get(transfer::TParametro::FChave)] = e->Get(transfer::TParametro::FValor);
  return values;
}

TEST(ParameterList, ChoosesTheStatementByModuleExactly) {
  auto server = liststest::StartServer();
  server->erp().Exec(kParameters);
  HttpClient client(server->http());
  const transfer::ClassId kList = transfer::TListaParametro::Class;

  liststest::ListAnswer logistica = CallList(client, "GetJSONListaParametro", {"LOGISTICA"}, kList);
  ASSERT_EQ(logistica.status, 200) << logistica.body;
  ASSERT_TRUE(logistica.list);
  // Only the two logistics keys are returned. The restaurant and sales keys in the same table are
  // left out.
  EXPECT_EQ(logistica.list->items().size(), 2u);
  EXPECT_EQ(KeyValues(*logistica.list), (std::map<std::string, std::string>{{"PERMITE_LOGISTICA_PARCIAL", "N"},
                                                                            {"UTILIZA_VOLUME_LOGISTICA", "S"}}));

  liststest::ListAnswer restaurante = CallList(client, "GetJSONListaParametro", {"RESTAURANTE"}, kList);
  ASSERT_EQ(restaurante.status, 200) << restaurante.body;
  ASSERT_TRUE(restaurante.list);
  // Eight restaurant keys are returned. QTD_PAGINACAO_PRODUTO_MOBILE, AO_OBRIGA_DINAMICO_VENDA and
  // QUANTIDADE_DIA_SINCRONISMO are not among them.
  EXPECT_EQ(restaurante.list->items().size(), 8u);
  // VL_COUVERT is stored as '1234,5' and comes back formatted as money, "R$1.234,50", with a
  // thousands dot and two decimals.
  EXPECT_EQ(KeyValues(*restaurante.list),
            (std::map<std::string, std::string>{{"AO_OBRIGA_VINCULO_COMANDA_CLIENTE", "N"},
                                                {"AO_TIPO_CONTROLE_RESTAURANTE", "M"},
                                                {"COD_CLIENTE_CONSUMIDOR", "1"},
                                                {"NOME_CAMPO_DINAMICO_1_VENDAS", "Pedido do cliente"},
                                                {"NOME_CAMPO_DINAMICO_2_VENDAS", "Comprador"},
                                                {"NO_COUVERT", "Couvert"},
                                                {"PERCENTUAL_TX_SERVICO", "10"},
                                                {"VL_COUVERT", "R$1.234,50"}}));

  // The module must match exactly. Lowercase, empty, another module, a trailing space and quoted
  // text each yield one row with an empty key and an empty value.
  for (const char* other : {"logistica", "", "VENDAS", "LOGISTICA ", "' OR 1=1 --"}) {
    liststest::ListAnswer answer = CallList(client, "GetJSONListaParametro", {other}, kList);
    ASSERT_EQ(answer.status, 200) << answer.body;
    ASSERT_TRUE(answer.list) << other;
    ASSERT_EQ(answer.list->items().size(), 1u) << other;
    EXPECT_EQ(answer.list->items()[0]->Get(transfer::TParametro::FChave), "");
    EXPECT_EQ(answer.list->items()[0]->Get(transfer::TParametro::FValor), "");
  }

  // The first closing line belongs to the LOGISTICA call, so the two lines before it are its keys,
  // in either order.
  const std::vector<std::string> log = LogTexts(*server);
  const auto first = std::find(log.begin(), log.end(), "Parâmetro - Processo Finalizado.");
  ASSERT_NE(first, log.end());
  // This check guards the first - 2 step below, which must not run past the start of the log.
  ASSERT_GE(first - log.begin(), 2);
  std::multiset<std::string> rows(first - 2, first);
  EXPECT_EQ(rows, (std::multiset<std::string>{"Obtendo parâmetro: UTILIZA_VOLUME_LOGISTICA",
                                              "Obtendo parâmetro: PERMITE_LOGISTICA_PARCIAL"}));
  EXPECT_EQ(*(first + 1), "----------------------------");
  // The last call, made with quoted text, logs its single empty row with an empty key just before
  // its closing pair, which makes that line third from the end.
  EXPECT_EQ(log[log.size() - 3], "Obtendo parâmetro: ");
}

TEST(ParameterList, MissingKeysMergeIntoOneEmptyRow) {
  auto server = liststest::StartServer();
  server->erp().Exec(
      "INSERT INTO parametro (chave, valor) VALUES ('AO_TIPO_CONTROLE_RESTAURANTE', 'C'), ('NO_COUVERT', 'Couvert'),"
      " ('PERCENTUAL_TX_SERVICO', '12')");
  HttpClient client(server->http());
  liststest::ListAnswer answer =
      CallList(client, "GetJSONListaParametro", {"RESTAURANTE"}, transfer::TListaParametro::Class);
  ASSERT_EQ(answer.status, 200) << answer.body;
  ASSERT_TRUE(answer.list);
  // Three present keys, the row of VL_COUVERT whose sum of no values is null, and one empty row.
  std::map<std::string, std::string> values = KeyValues(*answer.list);
  // Because KeyValues folds rows with equal keys, this checks that an empty-key row exists, not
  // how many the answer held.
  EXPECT_EQ(values.count(""), 1u);
  EXPECT_EQ(values["AO_TIPO_CONTROLE_RESTAURANTE"], "C");
  EXPECT_EQ(values["PERCENTUAL_TX_SERVICO"], "12");
}

// The basic data list always returns one row. The control date is today plus
// QUANTIDADE_DIA_SINCRONISMO days, 7 here.
TEST(BasicData, OneRowWithTodayAndTheControlDate) {
  auto server = liststest::StartServer();
  server->erp().Exec(kParameters);
  auto connection = server->erp().Connect();
  db::Query today(*connection);
  // The expected dates are computed by the database itself, so the test follows the server's
  // current_date rather than the host clock.
  today.Open("SELECT to_char(current_date, 'DD/MM/YY') AS hoje, to_char(current_date + 7, 'DD/MM/YYYY') AS controle",
             {}, db::Sql::kNative);
  HttpClient client(server->http());
  // vData is ignored: empty, past and unparseable values all produce the same row.
  for (const char* vData : {"", "01/01/2000", "xyz"}) {
    liststest::ListAnswer answer =
        CallList(client, "GetJSONListaDadosBasico", {vData, "1"}, transfer::TListaDadosBasico::Class);
    ASSERT_EQ(answer.status, 200) << answer.body;
    ASSERT_TRUE(answer.list);
    ASSERT_EQ(answer.list->items().size(), 1u);
    const transfer::Record& e = *answer.list->items()[0];
    // current_date + 7 days, written as DD/MM/YYYY, which differs from the two-digit year used by
    // FData.
    EXPECT_EQ(e.Get(transfer::TDadosBasico::FDataControle), today.row(0).Text("CONTROLE"));
    // Today in the database's default date format (Brazilian: DD/MM/RR).
    EXPECT_EQ(e.Get(transfer::TDadosBasico::FData), today.row(0).Text("HOJE"));
  }
  const std::vector<std::string> log = LogTexts(*server);
  // This check guards log.end() - 3 below.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"Obtendo dados básico", "Dados básicos - Processo Finalizado.",
                                      "----------------------------"}));
}

// With no QUANTIDADE_DIA_SINCRONISMO parameter, the control date is today itself, still in the
// four-digit DD/MM/YYYY form.
TEST(BasicData, WithoutTheParameterTheControlDateIsToday) {
  auto server = liststest::StartServer();
  auto connection = server->erp().Connect();
  db::Query today(*connection);
  today.Open("SELECT to_char(current_date, 'DD/MM/YYYY') AS hoje", {}, db::Sql::kNative);
  HttpClient client(server->http());
  liststest::ListAnswer answer =
      CallList(client, "GetJSONListaDadosBasico", {"", ""}, transfer::TListaDadosBasico::Class);
  ASSERT_EQ(answer.status, 200) << answer.body;
  ASSERT_TRUE(answer.list);
  EXPECT_EQ(answer.list->items()[0]->Get(transfer::TDadosBasico::FDataControle), today.row(0).Text("HOJE"));
}

// The single row carries AO_OBRIGA_DINAMICO_VENDA, the two dynamic field names and the product
// page size taken from kParameters.
TEST(DynamicFields, CarryTheSalesOrderParameters) {
  auto server = liststest::StartServer();
  server->erp().Exec(kParameters);
  HttpClient client(server->http());
  liststest::ListAnswer answer = CallList(client, "GetListaDinamico", {"", ""}, transfer::TListaDinamico::Class);
  ASSERT_EQ(answer.status, 200) << answer.body;
  ASSERT_TRUE(answer.list);
  ASSERT_EQ(answer.list->items().size(), 1u);
  const transfer::Record& e = *answer.list->items()[0];
  EXPECT_EQ(e.Get(transfer::TDinamico::FAo_Obriga), "S");
  EXPECT_EQ(e.Get(transfer::TDinamico::FDinamico1), "Pedido do cliente");
  EXPECT_EQ(e.Get(transfer::TDinamico::FDinamico2), "Comprador");
  EXPECT_EQ(e.Get(transfer::TDinamico::FQtd_Paginacao_Produto), "50");
  // The last three log lines must be this list's progress line followed by its closing pair.
  const std::vector<std::string> log = LogTexts(*server);
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"Obtendo campos dinâmicos para venda", "Campos dinâmicos - Processo Finalizado.",
                                      "----------------------------"}));
}

}  // namespace

namespace {

// The demo data answers what docs/lists.md shows.
TEST(DemoData, AnswersTheDocumentedCounts) {
  // With the pairing rule shown in ModuleMatrix, 21 module rows for 3 operators means 7 modules
  // for each operator.
  auto server = liststest::StartServer();
  // In file-name order, as the demo loads them: later files build on earlier ones.
  server->erp().LoadDemoData();
  HttpClient client(server->http());
  liststest::ListAnswer operadores =
      CallList(client, "GetJSONListaOperador", {"12/12/2026", "1", "T", "0", "0"}, transfer::TListaOperador::Class);
  ASSERT_EQ(operadores.status, 200) << operadores.body;
  EXPECT_EQ(operadores.list->items()[0]->Get(TOperador::FQtd_Registro), "3");
  liststest::ListAnswer modulos =
      CallList(client, "GetJSONListaModulo", {"12/12/2026", "1", "T", "0", "0"}, transfer::TListaModulo::Class);
  ASSERT_EQ(modulos.status, 200) << modulos.body;
  EXPECT_EQ(modulos.list->items()[0]->Get(transfer::TModulo::FQtd_Registro), "21");
  liststest::ListAnswer pagina =
      CallList(client, "GetJSONListaModulo", {"12/12/2026", "1", "I", "1", "7"}, transfer::TListaModulo::Class);
  ASSERT_EQ(pagina.status, 200) << pagina.body;
  // With 7 rows per operator in name order, page 1 of size 7 holds exactly the rows of operator 1.
  for (const std::string& operador : Column(*pagina.list, transfer::TModulo::FCd_Operador)) EXPECT_EQ(operador, "1");
  liststest::ListAnswer senhas =
      CallList(client, "GetJSONListaOperador", {"", "", "I", "1", "10"}, transfer::TListaOperador::Class);
  ASSERT_EQ(senhas.status, 200) << senhas.body;
  // Every demo operator's password comes back as "1234" when read with the default key.
  for (const std::string& senha : Column(*senhas.list, TOperador::FSenha)) EXPECT_EQ(senha, "1234");
}

}  // namespace
