// The waiter's lists over HTTP: tables, open bills, complements, the products of the operator's main
// stock places and their week days, and the menu's pictures prepared from real files in a temporary
// ERP folder.
#include <gtest/gtest.h>

#include "files/pictures.h"
#include "restaurant_fixture.h"
#include "text/base64.h"
#include "transfer/schema.h"

namespace {

using restauranttest::CallList;
using Texts = std::vector<std::string>;
namespace fs = std::filesystem;

class RestaurantLists : public ::testing::Test {
 protected:
  void SetUp() override { s_ = restauranttest::Start(); }
  std::unique_ptr<restauranttest::Server> s_;
};

// Five list methods are checked by the shared checker against operator 1's rows. For each, the
// table gives the key field whose values must come back in the given order, the field carrying the
// total, and the log lines of the count, the first row and the closing.
TEST_F(RestaurantLists, EachListCountsAndPagesItsRowsWithItsLogLines) {
  const struct {
    std::string suffix;
    transfer::ClassId listClass;
    transfer::TextField key;
    transfer::TextField count;
    // keys are the key values of operator 1's full list, in the order the server must send them.
    Texts keys;  // operator 1, every row
    std::string countLine, rowLine, closing;
  } lists[] = {
      // Active tables by description: never the inactive one.
      {"Mesa",
       transfer::ClassId::TListaMesa,
       transfer::TMesa::FCd_Local_Rest,
       transfer::TMesa::FQtd_Registro,
       {"2", "4", "1"},
       "Preparando para receber mesa. Total: 3",
       "Obtendo mesa: Salão 1",
       "Atualização de mesa - Processo Finalizado."},
      // Open bills by number, blocked ones included: never the closed one.
      {"Comanda",
       transfer::ClassId::TListaComanda,
       transfer::TComanda::FCd_Comanda,
       transfer::TComanda::FQtd_Registro,
       {"53", "50", "51", "54"},
       "Preparando para receber comanda. Total: 4",
       "Obtendo comanda: 11",
       "Atualização de comanda - Processo Finalizado."},
      {"ProdutoComplemento",
       transfer::ClassId::TListaProdutoComplemento,
       transfer::TProdutoComplemento::FCd_Produto_Complemento,
       transfer::TProdutoComplemento::FQtd_Registro,
       {"C1", "C2", "C3"},
       "Preparando para receber complementos. Total: 3",
       "Obtendo complemento: Arroz extra",
       "Atualização de complementos - Processo Finalizado."},
      // One element per main stock row: R1 twice; not R2's stock 3, not inactive or non-mobile products.
      {"Produto_Restaurante",
       transfer::ClassId::TListaProduto,
       transfer::TProduto::FCd_Produto,
       transfer::TProduto::FQtd_Registro,
       {"R1", "R1", "R2"},
       "Preparando para receber produtos. Total: 3",
       "Obtendo Produto: Bife",
       "Produto - Processo Finalizado."},
      // One element per product and day, active mobile products only.
      {"Produto_Semana",
       transfer::ClassId::TListaProduto_Semana,
       transfer::TProduto_Semana::FCd_Produto,
       transfer::TProduto_Semana::FQtd_Registro,
       {"R1", "R1", "R2"},
       "Preparando para receber produtos da semana. Total: 3",
       "Obtendo Produto da semana: Bife",
       "Produto semana - Processo Finalizado."},
  };
  // SCOPED_TRACE puts the suffix into any failure message, since all five lists run through the
  // same assertions.
  for (const auto& list : lists) {
    SCOPED_TRACE(list.suffix);
    liststest::ExpectCountListAndPages(
        [&](const std::string& vTipo, int vInicio, int vFim) {
          // The operator stays "1" (Ana, main stock places 1 and 2). Only the form and the page
          // bounds vary between the checker's calls.
          return CallList(*s_, list.suffix, list.listClass, "1", vTipo, vInicio, vFim);
        },
        [&](const std::string& first) { return s_->LogFrom(first); },
        {list.key, list.keys, list.countLine, list.rowLine, list.closing, list.count});
  }
}

TEST_F(RestaurantLists, ProductsCarryTheirStockPlaceWithDefaultsAndNoNegativeStock) {
  namespace P = transfer::TProduto;
  // Full form (empty vTipo) with the page bounds left at 0, since the values of the rows are what
  // this test checks.
  liststest::ListAnswer products = CallList(*s_, "Produto_Restaurante", transfer::ClassId::TListaProduto, "1", "");
  ASSERT_TRUE(products.list) << products.body;
  Texts rows;
  // Each element is flattened into one '|'-joined row so the three products can be compared as
  // text.
  for (const transfer::Record* p : products.list->items()) {
    rows.push_back(p->Get(P::FCd_Produto) + "|" + p->Get(P::FCd_Original) + "|" + p->Get(P::FCd_Barra) + "|" +
                   p->Get(P::FNo_Produto) + "|" + p->Get(P::FValor) + "|" + p->Get(P::FCd_Grupo) + "|" +
                   p->Get(P::FQtd_Minima) + "|" + p->Get(P::FAo_Multiplo_Venda_Minima) + "|" + p->Get(P::FQtd_Estoque) +
                   "|" + p->Get(P::FCd_Estoque) + "|" + p->Get(P::FImagem));
  }
  // Sorting keeps the check independent of the order in which the server sends the rows.
  std::sort(rows.begin(), rows.end());
  // Worked rows: R1 comes once per main place of Ana, with stock 1 at 5 and stock 2's -3 shown as
  // 0. R2 has no price, so it gets 0, and no minimum, so it gets 1 with multiple N. Its empty
  // original code and barcode stay empty. The picture field is empty in this list.
  EXPECT_EQ(rows, (Texts{"R1|B-1|789001|Bife|30|60|2|S|0|2|", "R1|B-1|789001|Bife|30|60|2|S|5|1|",
                         "R2|||Suco|0|61|1|N|10|1|"}));
  // Operator 2's only main place is stock 3; the operator code enters the statement quoted.
  liststest::ListAnswer bruno = CallList(*s_, "Produto_Restaurante", transfer::ClassId::TListaProduto, "2", "");
  ASSERT_TRUE(bruno.list) << bruno.body;
  // Only R2 has a row in stock 3, so Bruno gets one element.
  EXPECT_EQ(liststest::Column(*bruno.list, P::FCd_Produto), Texts{"R2"});
  // An operator code that carries quotes and an OR gives no list at all instead of more rows.
  EXPECT_FALSE(CallList(*s_, "Produto_Restaurante", transfer::ClassId::TListaProduto, "2' OR '1'='1", "").list);
}

TEST_F(RestaurantLists, GroupPicturesArePreparedAndABadOneLetsTheListGoOn) {
  namespace G = transfer::TGrupo_Produto;
  // Item form 'I' with page 1 to 10, which covers all four groups.
  liststest::ListAnswer groups =
      CallList(*s_, "Grupo_Restaurante", transfer::ClassId::TListaGrupo_Produto, "1", "I", 1, 10);
  ASSERT_TRUE(groups.list) << groups.body;
  // Active restaurant groups come sorted by name. 64 (inactive) and 65 (not for the restaurant)
  // never appear, and names and codes stay aligned by position.
  ASSERT_EQ(liststest::Column(*groups.list, G::FNo_Grupo), (Texts{"Bebidas", "Pratos", "Sobremesas", "Vinhos"}));
  EXPECT_EQ(liststest::Column(*groups.list, G::FCd_Grupo), (Texts{"61", "60", "62", "63"}));
  const Texts pictures = liststest::Column(*groups.list, G::FImagem);
  EXPECT_EQ(pictures[0], "");  // no picture path
  EXPECT_EQ(pictures[2], "");  // missing file: silently empty
  EXPECT_EQ(pictures[3], "");  // not a picture: logged
  // Only Pratos has a readable picture. Its field holds Base64 text that must decode to a JPEG of
  // 32 by 24.
  const std::optional<std::string> pratos = text::Base64Decode(pictures[1]);
  ASSERT_TRUE(pratos);
  const files::Picture decoded = files::DecodeJpeg(*pratos);
  EXPECT_EQ(decoded.width, 32);
  EXPECT_EQ(decoded.height, 24);
  // The copy made while preparing the picture stays in operator 1's working folder. The three
  // groups without a usable picture leave nothing there.
  EXPECT_EQ(restauranttest::Server::FileNames(s_->WorkingFolder("1")), Texts{"pratos.jpg"});

  const Texts log = s_->LogFrom("Obtendo grupo: Bebidas");
  // Seven lines follow the first row's line: the four row lines, the Vinhos error right after its
  // row line, the closing line, and one more left unchecked. The missing file of Sobremesas logs
  // nothing.
  ASSERT_EQ(log.size(), 7u) << testing::PrintToString(log);
  EXPECT_EQ(log[1], "Obtendo grupo: Pratos");
  EXPECT_EQ(log[2], "Obtendo grupo: Sobremesas");
  EXPECT_EQ(log[3], "Obtendo grupo: Vinhos");
  // rfind at position 0 is a starts-with test, since the text after the dash comes from the
  // picture reader.
  EXPECT_EQ(log[4].rfind("Erro na imagem: C:\\ERP\\Menu\\ruim.jpg - ", 0), 0u) << log[4];
  EXPECT_EQ(log[5], "Atualização de grupo - Processo Finalizado.");
}

TEST_F(RestaurantLists, GroupAndProductPictureListsShareTheOperatorsWorkingFolder) {
  // The count form empties and makes the folder again when there are groups.
  testsupport::WriteFile(s_->WorkingFolder("1") / "velha.jpg", "x");
  // The file planted just before shows that the count form clears the folder rather than only
  // creating it.
  liststest::ListAnswer count = CallList(*s_, "Grupo_Restaurante", transfer::ClassId::TListaGrupo_Produto, "1", "T");
  ASSERT_TRUE(count.list) << count.body;
  // The count form answers one element holding the total, 4, instead of the groups themselves.
  EXPECT_EQ(liststest::Column(*count.list, transfer::TGrupo_Produto::FQtd_Registro), Texts{"4"});
  ASSERT_TRUE(fs::is_directory(s_->WorkingFolder("1")));
  EXPECT_TRUE(restauranttest::Server::FileNames(s_->WorkingFolder("1")).empty());

  ASSERT_TRUE(CallList(*s_, "Grupo_Restaurante", transfer::ClassId::TListaGrupo_Produto, "1", "").list);
  // The full form fills the freshly emptied folder again with the one usable group picture.
  EXPECT_EQ(restauranttest::Server::FileNames(s_->WorkingFolder("1")), Texts{"pratos.jpg"});

  // The product pictures of the main stock places: the newest of R1, R2's PNG; the group's copy goes.
  namespace I = transfer::TImagem_Produto;
  // Operator 1's main places give R1 twice and R2 once, numbered 1 to 3 by Linha. Afterwards the
  // folder holds only the product files, and pratos.jpg is gone.
  liststest::ListAnswer images =
      CallList(*s_, "ImagemProduto_Restaurante", transfer::ClassId::TListaImagem_Produto, "1", "I", 1, 10);
  ASSERT_TRUE(images.list) << images.body;
  EXPECT_EQ(liststest::Column(*images.list, I::FCd_Produto), (Texts{"R1", "R1", "R2"}));
  EXPECT_EQ(liststest::Column(*images.list, I::FLinha), (Texts{"1", "2", "3"}));
  for (const std::string& picture : liststest::Column(*images.list, I::FImagem)) EXPECT_FALSE(picture.empty());
  EXPECT_EQ(restauranttest::Server::FileNames(s_->WorkingFolder("1")), (Texts{"bife.jpg", "suco.png"}));
  // The log names the picture chosen for R1, bife.jpg, the newer of its two.
  EXPECT_FALSE(s_->LogFrom("1 - Obtendo imagem: C:\\ERP\\Produtos\\bife.jpg do produto: R1").empty());

  liststest::ListAnswer imageCount =
      CallList(*s_, "ImagemProduto_Restaurante", transfer::ClassId::TListaImagem_Produto, "2", "T");
  ASSERT_TRUE(imageCount.list) << imageCount.body;
  // Bruno's single main place, stock 3, holds only R2, so the count is 1.
  EXPECT_EQ(liststest::Column(*imageCount.list, I::FQtd_Imagem), Texts{"1"});
  // The count form logs no row lines: only the total, the closing line and the separator.
  EXPECT_EQ(s_->LogFrom("Preparando para receber imagens. Total: 1"),
            (Texts{"Preparando para receber imagens. Total: 1",
                   "Atualização de imagens de produto - Processo Finalizado.", "----------------------------"}));

  // Only a plain operator code names a folder.
  for (const char* bad : {"..", "../1", "/tmp"}) {
    // Parent steps and an absolute path each make even the count form fail with status 500, and
    // the count form is the one that empties and recreates the folder.
    EXPECT_EQ(CallList(*s_, "Grupo_Restaurante", transfer::ClassId::TListaGrupo_Produto, bad, "T").status, 500) << bad;
  }
}

}  // namespace
