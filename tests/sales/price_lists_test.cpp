// The price-table list (steered by the operator's supervision, approval level and category, valid
// by the server's date) and the tiered-price list with its tiers per product, over HTTP.
#include <gtest/gtest.h>

#include "sales_server.h"
#include "transfer/schema.h"

namespace {

using liststest::Column;
using salestest::CallList;
using salestest::LogFrom;
namespace TTabela = transfer::TTabela_Preco;
namespace TEscalonado = transfer::TEscalonado;
namespace TItem = transfer::TEscalonadoItens;
constexpr transfer::ClassId kTabelas = transfer::TListaTabela_Preco::Class;
constexpr transfer::ClassId kEscalonados = transfer::TListaEscalonado::Class;

// Operators of category 5: 1 is no supervisor, 2 a supervisor of level 2, 3 a supervisor without a
// level. Tables of category 5 valid today: 10 (from today on, two items of one table code and one
// item without a group), 20 (supervisors, level 1), 30 (supervisors, level 3), 80 (no supervision
// mark, no level). Not valid: 40 (category 6), 50 (starts tomorrow), 60 (ended yesterday), 70 (not
// for invoices).
constexpr const char* kTables =
    "INSERT INTO parametro (chave, valor) VALUES ('AO_UTILIZA_TABELA_PRECO', 'S');"
    "INSERT INTO operador (cd_operador, no_operador, supervisao, nivel_aprovacao, cd_categoria) VALUES"
    " (1, 'Ana', 'N', 9, 5), (2, 'Bia', 'S', 2, 5), (3, 'Caio', 'S', NULL, 5);"
    "INSERT INTO tabela_vendas (cd_tabela_vendas, descricao, vigencia_ini, vigencia_fim, ao_nfiscal, supervisao,"
    "                           nivel_aprovacao, cor, cd_categoria) VALUES"
    " (10, 'Normal', current_date, NULL, 'S', 'N', NULL, 'clBlue', 5),"
    " (20, 'Nível 1', current_date - 10, current_date + 10, 'SN', 'S', 1, NULL, 5),"
    " (30, 'Nível 3', current_date - 10, NULL, 'S', 'S', 3, NULL, 5),"
    " (40, 'Outra', current_date - 10, NULL, 'S', 'N', NULL, NULL, 6),"
    " (50, 'Futura', current_date + 1, NULL, 'S', 'N', NULL, NULL, 5),"
    " (60, 'Vencida', current_date - 30, current_date - 1, 'S', 'N', NULL, NULL, 5),"
    " (70, 'Sem nota', current_date - 10, NULL, 'N', 'N', NULL, NULL, 5),"
    " (80, 'Livre', current_date - 10, NULL, 'S', NULL, NULL, NULL, 5);"
    "INSERT INTO itens_tabela_vendas (nreg, cd_tabela_vendas, cd_tabela_item, cd_grupo, ao_vl_custo, lucro_produto)"
    " VALUES (102, 10, 1, 20, 'N', 30.5), (101, 10, 1, 10, 'S', 25), (103, 10, 1, NULL, 'S', 5),"
    " (201, 20, 2, 10, 'S', 10), (301, 30, 3, 10, 'S', 15), (401, 40, 4, 10, 'S', 1), (501, 50, 5, 10, 'S', 1),"
    " (601, 60, 6, 10, 'S', 1), (701, 70, 7, 10, 'S', 1), (801, 80, 8, 10, 'S', 1)";

class PriceTables : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = salestest::StartServer();
    server_->erp().Exec(kTables);
    client_ = std::make_unique<rpctest::HttpClient>(server_->http());
  }
  std::unique_ptr<rpctest::TestServer> server_;
  std::unique_ptr<rpctest::HttpClient> client_;
};

TEST_F(PriceTables, WhatEachOperatorMayApplyToday) {
  struct Case {
    const char* operador;
    std::vector<std::string> items;
  };
  for (const Case& c : {Case{"1", {"101", "102", "801"}}, Case{"2", {"101", "102", "201", "801"}}}) {
    liststest::ListAnswer answer = CallList(*client_, "Tabela_Preco", kTabelas, c.operador, "");
    ASSERT_EQ(answer.status, 200) << answer.body;
    ASSERT_TRUE(answer.list) << c.operador;
    EXPECT_EQ(Column(*answer.list, TTabela::FNreg_Itens), c.items) << c.operador;
    liststest::ListAnswer count = CallList(*client_, "Tabela_Preco", kTabelas, c.operador, "T");
    ASSERT_TRUE(count.list);
    EXPECT_EQ(count.list->items()[0]->Get(TTabela::FQtd_Registro), std::to_string(c.items.size()));
    const int total = static_cast<int>(c.items.size());
    const liststest::ListCall call = [&](const std::string& vTipo, int vInicio, int vFim) {
      return CallList(*client_, "Tabela_Preco", kTabelas, c.operador, vTipo, vInicio, vFim);
    };
    EXPECT_EQ(liststest::Paged(call, TTabela::FNreg_Itens, total, 1), c.items);
  }

  liststest::ListAnswer answer = CallList(*client_, "Tabela_Preco", kTabelas, "1", "I", 1, 1, "31/12/1999");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ASSERT_TRUE(answer.list);
  const transfer::Record& item = *answer.list->items()[0];
  EXPECT_EQ(item.Get(TTabela::FAo_Vl_Custo), "S");
  EXPECT_EQ(item.Get(TTabela::FLucro_Produto), "25");
  EXPECT_EQ(item.Get(TTabela::FNreg_Itens), "101");
  EXPECT_EQ(item.Get(TTabela::FCd_Tabela), "1");
  EXPECT_EQ(item.Get(TTabela::FCd_Grupo), "10");
  EXPECT_EQ(item.Get(TTabela::FCd_Categoria), "5");
  EXPECT_EQ(item.Get(TTabela::FSupervisao), "N");
  EXPECT_EQ(item.Get(TTabela::FNivel_Aprovacao), "");
  EXPECT_EQ(item.Get(TTabela::FCor), "clBlue");
  EXPECT_EQ(item.Get(TTabela::FQtd_Registro), "");
  // vData is only logged: the validity is the server's today.
  EXPECT_EQ(LogFrom(*server_, "Inicializando tabela preço - Data: 31/12/1999"),
            (std::vector<std::string>{"Inicializando tabela preço - Data: 31/12/1999", "Obtendo tabela de preço: 1",
                                      "Tabela de preço - Processo Finalizado.", std::string(28, '-')}));
}

TEST_F(PriceTables, WithoutTheParameterTheListIsEmpty) {
  for (const char* valor : {"N", ""}) {
    server_->erp().Exec(std::string("UPDATE parametro SET valor = '") + valor +
                        "' WHERE chave = 'AO_UTILIZA_TABELA_PRECO'");
    liststest::ListAnswer none = CallList(*client_, "Tabela_Preco", kTabelas, "2", "I", 1, 50);
    ASSERT_EQ(none.status, 200) << none.body;
    EXPECT_FALSE(none.list) << valor;
    liststest::ListAnswer zero = CallList(*client_, "Tabela_Preco", kTabelas, "2", "T");
    ASSERT_TRUE(zero.list);
    EXPECT_EQ(zero.list->items()[0]->Get(TTabela::FQtd_Registro), "0");
  }
}

// A supervisor's approval level stands bare in the statement: a supervisor without a level, or an
// operator code that names nobody (no supervision mark, no level), is refused with a clear error
// before the list's statement runs, and the session goes on serving.
TEST_F(PriceTables, AnApprovalLevelThatIsNoNumberIsRefused) {
  // A non-supervisor's level is never spliced, so a missing one does no harm.
  server_->erp().Exec("UPDATE operador SET nivel_aprovacao = NULL WHERE cd_operador = 1");
  for (const char* operador : {"3", "99", ""}) {
    liststest::ListAnswer answer = CallList(*client_, "Tabela_Preco", kTabelas, operador, "T");
    EXPECT_EQ(answer.status, 500) << operador << ": " << answer.body;
    EXPECT_NE(answer.body.find("invalid number"), std::string::npos) << answer.body;
    EXPECT_EQ(liststest::LogTexts(*server_).back(), "Inicializando tabela preço - Data: 13/12/2026");
  }
  salestest::ExpectRefusedThenServed(*client_, "Tabela_Preco", kTabelas);
  liststest::ListAnswer after = CallList(*client_, "Tabela_Preco", kTabelas, "1", "T");
  ASSERT_EQ(after.status, 200) << after.body;
  EXPECT_EQ(after.list->items()[0]->Get(TTabela::FQtd_Registro), "3");
}

// Operator 1 sells group 10 and his default company is 1. A1 has three tiers (stored out of order),
// priced from cost 10 and margin 50%; A2 has no cost, so its price is 0; A3 is inactive; B1 is of
// another group.
constexpr const char* kTiers =
    "INSERT INTO empresa (id, nome_empresa) VALUES (1, 'Matriz');"
    "INSERT INTO operador (cd_operador, no_operador) VALUES (1, 'Ana'), (2, 'Bia');"
    "INSERT INTO operador_empresa (cd_operador, id, padrao) VALUES (1, 1, 'S');"
    "INSERT INTO grupo_mobile (cd_operador, cd_grupo) VALUES (1, 10), (2, 20);"
    "INSERT INTO produto (cd_produto, no_produto, cd_grupo, ativo, vl_custo, pc_margem) VALUES"
    " ('A2', 'Dois', 10, 'S', NULL, 30), ('A1', 'Um', 10, 'S', 10, 50), ('A3', 'Tres', 10, 'N', 10, 50),"
    " ('B1', 'Outro', 20, 'S', 10, 50);"
    "INSERT INTO produto_escalonado (nreg, cd_produto, quantidade, tipo_desconto, vl_percentual, id) VALUES"
    " (3, 'A1', 50, 'V', 10, NULL), (1, 'A1', 1, 'M', 0, NULL), (2, 'A1', 10, 'M', 20, 1), (4, 'A2', 1, 'M', 5, NULL),"
    " (5, 'A3', 1, 'M', 0, NULL), (6, 'B1', 1, 'M', 0, NULL)";

std::vector<std::string> Tiers(const transfer::Record& produto) {
  std::vector<std::string> tiers;
  for (const transfer::Record* t : produto.items(TEscalonado::FEscalonadoItens)) {
    tiers.push_back(t->Get(TItem::FCd_Escalonado) + "|" + t->Get(TItem::FQtd_Minima) + "-" +
                    t->Get(TItem::FQtd_Maxima) + "|" + t->Get(TItem::FValor));
    EXPECT_TRUE(t->items(TItem::FEscalonadoItens).empty());
  }
  return tiers;
}

TEST(TieredPrices, TiersInQuantityOrderWithRangesAndComputedPrices) {
  auto server = salestest::StartServer();
  server->erp().Exec(kTiers);
  rpctest::HttpClient client(server->http());
  for (const char* vTipo : {"", "I"}) {
    liststest::ListAnswer answer = CallList(client, "Escalonado", kEscalonados, "1", vTipo, 1, 10);
    ASSERT_EQ(answer.status, 200) << answer.body;
    ASSERT_TRUE(answer.list);
    EXPECT_EQ(Column(*answer.list, TEscalonado::FCd_Produto), (std::vector<std::string>{"A1", "A2"}));
    // 10 + 50% = 15; margin 50 less 20% of it = 40%: 14; full margin less 10% of the price: 13,5.
    EXPECT_EQ(Tiers(*answer.list->items()[0]),
              (std::vector<std::string>{"1|1-9|15", "2|10-49|14", "3|50-999999|13,5"}));
    EXPECT_EQ(Tiers(*answer.list->items()[1]), (std::vector<std::string>{"4|1-999999|0"}));
    EXPECT_EQ(LogFrom(*server, "Obtendo produto escalonado: A1"),
              (std::vector<std::string>{"Obtendo produto escalonado: A1", "Obtendo produto escalonado: A2",
                                        "Produtos escalonados - Processo Finalizado.", std::string(28, '-')}));
  }
  liststest::ListAnswer count = CallList(client, "Escalonado", kEscalonados, "1", "T");
  ASSERT_EQ(count.status, 200) << count.body;
  ASSERT_TRUE(count.list);
  ASSERT_EQ(count.list->items().size(), 1u);
  EXPECT_EQ(count.list->items()[0]->Get(TEscalonado::FQtd_Registro), "2");
  EXPECT_EQ(count.list->items()[0]->Get(TEscalonado::FCd_Produto), "");
  EXPECT_TRUE(count.list->items()[0]->items(TEscalonado::FEscalonadoItens).empty());
  EXPECT_EQ(LogFrom(*server, "Preparando para receber escalonado. Total: 2").size(), 3u);

  liststest::ListAnswer second = CallList(client, "Escalonado", kEscalonados, "1", "I", 2, 2);
  ASSERT_TRUE(second.list);
  EXPECT_EQ(Column(*second.list, TEscalonado::FCd_Produto), (std::vector<std::string>{"A2"}));
  salestest::ExpectRefusedThenServed(client, "Escalonado", kEscalonados);
  for (const char* operador : {"3", ""}) {
    liststest::ListAnswer none = CallList(client, "Escalonado", kEscalonados, operador, "");
    ASSERT_EQ(none.status, 200) << none.body;
    EXPECT_FALSE(none.list) << operador;
  }
}

}  // namespace
