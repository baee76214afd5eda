// The catalogue lists over HTTP: products, groups, stock and services of an operator, in their
// count, page and whole forms, with their log lines.
#include <gtest/gtest.h>

#include "sales_server.h"
#include "transfer/schema.h"

namespace {

using liststest::Column;
using salestest::CallList;
using salestest::LogFrom;
namespace TProduto = transfer::TProduto;
namespace TEstoque = transfer::TEstoque;
namespace TGrupo = transfer::TGrupo_Produto;
namespace TServico = transfer::TServico;

// Operator 1 works from stock 1 and sells groups 10 and 30 ("Bebidas" both) and 20 ("Limpeza").
// P01 and P07 share a name; P02 is not released for mobile; P03 has a negative stock and no price;
// P04 is inactive; P05 has no stock row; P06 is of a group operator 1 does not sell. Operator 3's
// stock has no rows at all.
constexpr const char* kCatalogue =
    "INSERT INTO empresa (id, nome_empresa) VALUES (1, 'Matriz');"
    "INSERT INTO estoque (cd_estoque, descricao, id) VALUES (1, 'Central', 1), (2, 'Loja', 1), (3, 'Vazio', 1);"
    "INSERT INTO operador (cd_operador, no_operador, cd_estoque) VALUES (1, 'Ana', 1), (2, 'Bia', 2), (3, 'Caio', 3);"
    "INSERT INTO grupo (cd_grupo, ds_grupo) VALUES (10, 'Bebidas'), (20, 'Limpeza'), (30, 'Bebidas'), (40, 'Frios');"
    "INSERT INTO grupo_mobile (cd_operador, cd_grupo) VALUES (1, 30), (1, 20), (1, 10), (2, 40), (3, 10);"
    "INSERT INTO produto (cd_produto, cd_produto_original, codigo_barra, no_produto, cd_grupo, ativo, ao_envia_mobile,"
    "                     vl_venda, qtd_minima, ao_multiplo_venda_minima, vl_custo, dinamico1, dinamico8,"
    "                     cd_plano_contas_produto, obriga_observacao_venda_mobile, cd_produto_adicional) VALUES"
    " ('P07', NULL, NULL, 'Agua', 30, 'S', 'S', 2, 12, 'S', 1, NULL, NULL, NULL, NULL, NULL),"
    " ('P01', 'ORIG1', '7891000', 'Agua', 10, 'S', 'S', 12.5, NULL, 'N', 8, 'gelada', 'd8', 3, 'S', 'P03'),"
    " ('P02', NULL, NULL, 'Suco', 10, 'S', 'N', 7, 1, 'N', 4, NULL, NULL, NULL, NULL, NULL),"
    " ('P03', NULL, NULL, 'Sabao', 20, 'S', 'S', NULL, 6, 'S', NULL, NULL, NULL, NULL, NULL, NULL),"
    " ('P04', NULL, NULL, 'Velho', 20, 'N', 'S', 1, 1, 'N', 1, NULL, NULL, NULL, NULL, NULL),"
    " ('P05', NULL, NULL, 'Cerveja', 30, 'S', 'S', 9, 1, 'N', 5, NULL, NULL, NULL, NULL, NULL),"
    " ('P06', NULL, NULL, 'Queijo', 40, 'S', 'S', 30, 1, 'N', 20, NULL, NULL, NULL, NULL, NULL);"
    "INSERT INTO produto_estoque (cd_produto, cd_estoque, qtd_estoque) VALUES"
    " ('P07', 1, 3), ('P01', 1, 100), ('P02', 1, 5), ('P03', 1, -4), ('P04', 1, 10), ('P06', 1, 7), ('P01', 2, 50);"
    "UPDATE parametros SET cd_seguradora_particular = 5;"
    "INSERT INTO indice (cd_indice, ds_indice) VALUES (1, 'Consulta'), (2, 'Instalação'), (3, 'Alheio');"
    "INSERT INTO indice_mobile (cd_operador, cd_indice) VALUES (1, 1), (1, 2), (2, 3);"
    "INSERT INTO seguradora_indice (cd_indice, valor, cd_seguradora) VALUES"
    " (1, '150,50', 5), (2, '80', 5), (3, '10', 5), (1, '999', 6);"
    "INSERT INTO servico (cd_servico, cd_indice, ds_servico) VALUES"
    " (100, 1, 'Visita'), (101, 1, 'Avaliação'), (200, 2, 'Montagem'), (300, 3, 'Outro')";

// Each test gets its own server and database, filled with kCatalogue before the HTTP client is
// made.
class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = salestest::StartServer();
    server_->erp().Exec(kCatalogue);
    client_ = std::make_unique<rpctest::HttpClient>(server_->http());
  }
  std::unique_ptr<rpctest::TestServer> server_;
  std::unique_ptr<rpctest::HttpClient> client_;
};

TEST_F(Catalogue, ProductsOfTheOperatorsGroupsWithPriceMinimumAndStock) {
  // Operator 1, empty type, whole list. P02 (not released), P04 (inactive), P05 (no stock row) and
  // P06 (unsold group) drop out, leaving P01, P03 and P07 in code order.
  liststest::ListAnswer answer = CallList(*client_, "Produto", transfer::TListaProduto::Class, "1", "");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ASSERT_TRUE(answer.list);
  EXPECT_EQ(Column(*answer.list, TProduto::FCd_Produto), (std::vector<std::string>{"P01", "P03", "P07"}));
  const transfer::Record& agua = *answer.list->items()[0];
  EXPECT_EQ(agua.Get(TProduto::FCd_Original), "ORIG1");
  EXPECT_EQ(agua.Get(TProduto::FCd_Barra), "7891000");
  EXPECT_EQ(agua.Get(TProduto::FNo_Produto), "Agua");
  // Decimal values come back with a comma: 12.5 is "12,5".
  EXPECT_EQ(agua.Get(TProduto::FValor), "12,5");
  EXPECT_EQ(agua.Get(TProduto::FMenorValor), "12,5");
  EXPECT_EQ(agua.Get(TProduto::FCd_Grupo), "10");
  // P01's qtd_minima is NULL in the table yet arrives as "1".
  EXPECT_EQ(agua.Get(TProduto::FQtd_Minima), "1");
  EXPECT_EQ(agua.Get(TProduto::FAo_Multiplo_Venda_Minima), "N");
  EXPECT_EQ(agua.Get(TProduto::FQtd_Estoque), "100");
  EXPECT_EQ(agua.Get(TProduto::FVl_Custo), "8");
  // The stock code is the operator's own stock, 1.
  EXPECT_EQ(agua.Get(TProduto::FCd_Estoque), "1");
  EXPECT_EQ(agua.Get(TProduto::FDinamico1), "gelada");
  // dinamico2 is absent from the insert and arrives as an empty text.
  EXPECT_EQ(agua.Get(TProduto::FDinamico2), "");
  EXPECT_EQ(agua.Get(TProduto::FDinamico8), "d8");
  EXPECT_EQ(agua.Get(TProduto::FCd_Plano_Contas_Produto), "3");
  EXPECT_EQ(agua.Get(TProduto::FObriga_Observacao_Venda_Mobile), "S");
  EXPECT_EQ(agua.Get(TProduto::FCd_Adicional), "P03");
  EXPECT_EQ(agua.Get(TProduto::FImagem), "");
  EXPECT_EQ(agua.Get(TProduto::FQtd_Registro), "");

  const transfer::Record& sabao = *answer.list->items()[1];
  // P03 has no sale price or cost and gets "0" for both.
  EXPECT_EQ(sabao.Get(TProduto::FValor), "0");
  EXPECT_EQ(sabao.Get(TProduto::FMenorValor), "0");
  EXPECT_EQ(sabao.Get(TProduto::FQtd_Minima), "6");
  EXPECT_EQ(sabao.Get(TProduto::FQtd_Estoque), "0") << "a negative stock is sent as 0";
  EXPECT_EQ(sabao.Get(TProduto::FVl_Custo), "0");

  // One "Obtendo" line per product in list order (Agua, Sabao, Agua), then the closing line and a
  // rule of 30 dashes.
  EXPECT_EQ(salestest::LogTail(*server_, 5),
            (std::vector<std::string>{"Obtendo Produto: Agua", "Obtendo Produto: Sabao", "Obtendo Produto: Agua",
                                      "Produto - Processo Finalizado.", std::string(30, '-')}));
}

TEST_F(Catalogue, GroupsWithAnActiveProductInStockOrderedByDescriptionThenCode) {
  // Type "X" is neither the count form "T" nor a paging form here, and still yields the whole
  // list.
  liststest::ListAnswer answer = CallList(*client_, "Grupo_Produto", transfer::TListaGrupo_Produto::Class, "1", "X");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ASSERT_TRUE(answer.list);
  // Groups 10 and 30 tie on "Bebidas" and are ordered by code; "Limpeza" (20) follows; group 40 is
  // not operator 1's.
  EXPECT_EQ(Column(*answer.list, TGrupo::FCd_Grupo), (std::vector<std::string>{"10", "30", "20"}));
  EXPECT_EQ(Column(*answer.list, TGrupo::FNo_Grupo), (std::vector<std::string>{"Bebidas", "Bebidas", "Limpeza"}));
  EXPECT_EQ(Column(*answer.list, TGrupo::FImagem), (std::vector<std::string>{"", "", ""}));
  // This list's closing rule has 28 dashes, not the 30 of the product list.
  EXPECT_EQ(salestest::LogTail(*server_, 5),
            (std::vector<std::string>{"Obtendo grupo: Bebidas", "Obtendo grupo: Bebidas", "Obtendo grupo: Limpeza",
                                      "Atualização de grupo de produto - Processo Finalizado.", std::string(28, '-')}));
}

TEST_F(Catalogue, StockByProductNameWithNegativeQuantitiesAsZero) {
  liststest::ListAnswer answer = CallList(*client_, "Estoque", transfer::TListaEstoque::Class, "1", "");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ASSERT_TRUE(answer.list);
  // P02 (not released for mobile) is listed here; P05 (no stock row) is not.
  EXPECT_EQ(Column(*answer.list, TEstoque::FCd_Produto), (std::vector<std::string>{"P01", "P07", "P03", "P02"}));
  // P03's stock of -4 is sent as "0".
  EXPECT_EQ(Column(*answer.list, TEstoque::FQuantidade), (std::vector<std::string>{"100", "3", "0", "5"}));
  // LogFrom returns the log texts from the first line equal to the given one through the end.
  EXPECT_EQ(LogFrom(*server_, "Obtendo estoque do produto: P01"),
            (std::vector<std::string>{"Obtendo estoque do produto: P01", "Obtendo estoque do produto: P07",
                                      "Obtendo estoque do produto: P03", "Obtendo estoque do produto: P02",
                                      "Atualização de estoque - Processo Finalizado.", std::string(28, '-')}));
}

TEST_F(Catalogue, ServicesOfTheReleasedIndexesPricedForThePrivateInsurer) {
  liststest::ListAnswer answer = CallList(*client_, "Servico", transfer::TListaServico::Class, "1", "i");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ASSERT_TRUE(answer.list);
  // Operator 1's released indexes are 1 and 2; service 300 belongs to index 3, released only to
  // operator 2. Rows go by index, then by description within it: Avaliação before Visita.
  EXPECT_EQ(Column(*answer.list, TServico::FCd_Servico), (std::vector<std::string>{"101", "100", "200"}));
  EXPECT_EQ(Column(*answer.list, TServico::FDs_Servico), (std::vector<std::string>{"Avaliação", "Visita", "Montagem"}));
  EXPECT_EQ(Column(*answer.list, TServico::FCd_Indice), (std::vector<std::string>{"1", "1", "2"}));
  EXPECT_EQ(Column(*answer.list, TServico::FDs_Indice),
            (std::vector<std::string>{"Consulta", "Consulta", "Instalação"}));
  // The price is the row of seguradora_indice for insurer 5, the configured private insurer, so
  // index 1 is "150,50" and not insurer 6's "999".
  EXPECT_EQ(Column(*answer.list, TServico::FValor), (std::vector<std::string>{"150,50", "150,50", "80"}));
  // The closing line names products and has 30 dashes.
  EXPECT_EQ(
      LogFrom(*server_, "Obtendo serviço: Avaliação"),
      (std::vector<std::string>{"Obtendo serviço: Avaliação", "Obtendo serviço: Visita", "Obtendo serviço: Montagem",
                                "Produto - Processo Finalizado.", std::string(30, '-')}));

  // With no private insurer configured the service list comes back as no list at all, a [null] in
  // the body.
  server_->erp().Exec("UPDATE parametros SET cd_seguradora_particular = NULL");
  liststest::ListAnswer none = CallList(*client_, "Servico", transfer::TListaServico::Class, "1", "");
  ASSERT_EQ(none.status, 200) << none.body;
  EXPECT_FALSE(none.list);
  EXPECT_NE(none.body.find("[null]"), std::string::npos) << none.body;
}

// One row per catalogue list, so the count, paging and empty-operator checks run alike over all
// four.
struct CatalogueCase {
  const char* suffix;
  transfer::ClassId listClass;
  transfer::TextField countField;
  transfer::TextField keyField;
  const char* countLine;
  std::vector<std::string> keys;  // operator 1's rows in order
};

// Built once on first call; keys mirror the orders asserted in the single-list tests above.
const std::vector<CatalogueCase>& Cases() {
  static const std::vector<CatalogueCase> cases{
      {"Produto",
       transfer::TListaProduto::Class,
       TProduto::FQtd_Registro,
       TProduto::FCd_Produto,
       "Preparando para receber produtos. Total: ",
       {"P01", "P03", "P07"}},
      {"Grupo_Produto",
       transfer::TListaGrupo_Produto::Class,
       TGrupo::FQtd_Registro,
       TGrupo::FCd_Grupo,
       "Preparando para receber grupo. Total: ",
       {"10", "30", "20"}},
      {"Estoque",
       transfer::TListaEstoque::Class,
       TEstoque::FQtd_Registro,
       TEstoque::FCd_Produto,
       "Preparando para receber estoque. Total: ",
       {"P01", "P07", "P03", "P02"}},
      {"Servico",
       transfer::TListaServico::Class,
       TServico::FQtd_Registro,
       TServico::FCd_Servico,
       "Preparando para receber serviços. Total: ",
       {"101", "100", "200"}},
  };
  return cases;
}

TEST_F(Catalogue, CountPagesAndEmptyListsOfEachList) {
  for (const CatalogueCase& c : Cases()) {
    SCOPED_TRACE(c.suffix);
    // Type "T" gives one row whose count field holds the total and whose key field is empty.
    liststest::ListAnswer count = CallList(*client_, c.suffix, c.listClass, "1", "T");
    ASSERT_EQ(count.status, 200) << count.body;
    ASSERT_TRUE(count.list);
    ASSERT_EQ(count.list->items().size(), 1u);
    EXPECT_EQ(count.list->items()[0]->Get(c.countField), std::to_string(c.keys.size()));
    EXPECT_EQ(count.list->items()[0]->Get(c.keyField), "");
    // The count line is the third-last log text, with the total appended: "Preparando para receber
    // produtos. Total: 3".
    EXPECT_EQ(liststest::LogTexts(*server_).end()[-3], c.countLine + std::to_string(c.keys.size()));

    // Pages of one row, then of two, give every row once and in order.
    const int total = static_cast<int>(c.keys.size());
    // Adapts CallList to the shape Paged expects, fixing the list and operator 1 and varying type
    // and range.
    const liststest::ListCall call = [&](const std::string& vTipo, int vInicio, int vFim) {
      return CallList(*client_, c.suffix, c.listClass, "1", vTipo, vInicio, vFim);
    };
    EXPECT_EQ(liststest::Paged(call, c.keyField, total, 1), c.keys);
    EXPECT_EQ(liststest::Paged(call, c.keyField, total, 2), c.keys);
    // A range starting one past the last row, 4 to 13 for the three products, yields no list
    // rather than an error.
    liststest::ListAnswer beyond = CallList(*client_, c.suffix, c.listClass, "1", "I", total + 1, total + 10);
    ASSERT_EQ(beyond.status, 200) << beyond.body;
    EXPECT_FALSE(beyond.list);

    // Operator 3's stock has no rows and he has no released index; operator 9 does not exist.
    for (const char* other : {"3", "9", ""}) {
      liststest::ListAnswer empty = CallList(*client_, c.suffix, c.listClass, other, "");
      ASSERT_EQ(empty.status, 200) << empty.body;
      EXPECT_FALSE(empty.list) << other << ": " << empty.body;
      // Even with nothing to list, the count form still returns its single row, with a count of
      // "0".
      liststest::ListAnswer zero = CallList(*client_, c.suffix, c.listClass, other, "T");
      ASSERT_EQ(zero.status, 200) << zero.body;
      ASSERT_TRUE(zero.list);
      EXPECT_EQ(zero.list->items()[0]->Get(c.countField), "0") << other;
    }
    salestest::ExpectRefusedThenServed(*client_, c.suffix, c.listClass);
  }
}

}  // namespace
