// The crew's lists over HTTP: the collections still to be checked of each kind with their status, the
// six tables with their counts, pages and log lines, and inactive grades and types left out.
#include <gtest/gtest.h>

#include "collection_fixture.h"
#include "transfer/schema.h"

namespace {

using collectiontest::CallColeta;
using collectiontest::CallList;
using liststest::Column;
using Texts = std::vector<std::string>;
namespace C = transfer::TColeta;

// Each test starts from a fresh server on the fixture data, so the UPDATE in the first test cannot
// change what another test sees.
class CollectionLists : public ::testing::Test {
 protected:
  void SetUp() override { s_ = collectiontest::Start(); }
  std::unique_ptr<collectiontest::Server> s_;
};

// "S" asks for residue collections: 61 has 611 checked and 612 not, so it is partial; 62's only
// residue item 621 is unchecked; 63's only residue item 631 is checked, so 63 drops out. "R" works
// the same way over recyclable items: 62 has 6202 checked and 6201 not; 63's 6301 is unchecked; 61
// has no recyclables. Any other letter, such as "X", lists all three collections with an empty
// status.
TEST_F(CollectionLists, ColetaListsTheUncheckedCollectionsOfTheKindWithTheirStatus) {
  const struct {
    std::string tipoColeta;
    Texts codes, statuses;
  } cases[] = {
      // 63's residue is fully checked; 61 has no recyclables.
      {"S", {"61", "62"}, {"Parcialmente conferido", "Não conferido"}},
      {"R", {"62", "63"}, {"Parcialmente conferido", "Não conferido"}},
      {"X", {"61", "62", "63"}, {"", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tipoColeta);
    const liststest::ListAnswer all = CallColeta(*s_, c.tipoColeta, "");
    ASSERT_TRUE(all.list) << all.body;
    EXPECT_EQ(Column(*all.list, C::FCd_Coleta), c.codes);
    EXPECT_EQ(Column(*all.list, C::FStatus), c.statuses);
    // With vTipo "T" the answer is a single row that holds the count in FQtd_Registro and an empty
    // status. For example, "X" gives "3" and "S" gives "2".
    const liststest::ListAnswer count = CallColeta(*s_, c.tipoColeta, "T");
    ASSERT_TRUE(count.list) << count.body;
    EXPECT_EQ(Column(*count.list, C::FQtd_Registro), Texts{std::to_string(c.codes.size())});
    EXPECT_EQ(Column(*count.list, C::FStatus), Texts{""});
  }
  // Pages are numbered from 1, so vInicio = vFim = 1 returns only the first row of the "S" list,
  // which is 61, with its client and company names joined in.
  const liststest::ListAnswer first = CallColeta(*s_, "S", "I", 1, 1);
  ASSERT_TRUE(first.list) << first.body;
  EXPECT_EQ(Column(*first.list, C::FCd_Coleta), Texts{"61"});
  EXPECT_EQ(Column(*first.list, C::FNo_Cliente), Texts{"Aninha"});
  EXPECT_EQ(Column(*first.list, C::FNo_Empresa), Texts{"Recicla Sul"});
  // The log runs from the row's "Obtendo" line through the closing line and ends with the dashed
  // separator.
  EXPECT_EQ(s_->LogFrom("Obtendo coleta: 61"),
            (Texts{"Obtendo coleta: 61", "Coleta - Processo Finalizado.", "----------------------------"}));
  // Rows 5 to 9 lie beyond the two "S" rows, so the result holds null instead of an empty list.
  EXPECT_EQ(CallColeta(*s_, "S", "I", 5, 9).body, "{\"result\":[null]}");

  // Every item checked: the collection leaves the residue list.
  s_->Exec("UPDATE item_coleta_residuo SET status_mobile = 'C'");
  // Once 631, 611, 612 and 621 are all 'C', no collection has an unchecked residue item, and the
  // list answers null.
  const liststest::ListAnswer none = CallColeta(*s_, "S", "");
  EXPECT_EQ(none.body, "{\"result\":[null]}");
  // An empty list still writes the closing line and the separator, with no "Obtendo" line before
  // them.
  EXPECT_EQ(s_->LogFrom("Coleta - Processo Finalizado."),
            (Texts{"Coleta - Processo Finalizado.", "----------------------------"}));
}

// Each entry gives the key field, the expected keys in order, and the count, row and closing log
// lines. The counts follow from the fixture: grade 2 and type 3 are inactive and left out, so the
// totals are 1 and 2. Only P1 and P2 are collection products. Residue items number 4 and
// recyclable items number 3 across collections 61–63. The recyclable list expects the same closing
// line as the residue list.
TEST_F(CollectionLists, EachTableListCountsAndListsItsRowsWithItsLogLines) {
  const struct {
    std::string suffix;
    transfer::ClassId listClass;
    transfer::TextField key;
    Texts keys;
    std::string countLine, rowLine, closing;
  } lists[] = {
      {"ColetaNota",
       transfer::ClassId::TListaColetaNota,
       transfer::TColetaNota::FDescricao,
       {"Boa"},
       "Preparando para receber notas da coleta. Total: 1",
       "Obtendo notas da coleta: Boa",
       "Coleta Nota - Processo Finalizado."},
      {"ColetaTipo",
       transfer::ClassId::TListaColetaTipo,
       transfer::TColetaTipo::FDescricao,
       {"Plástico", "Vidro"},
       "Preparando para receber tipos de coleta. Total: 2",
       "Obtendo tipos de coleta: Vidro",
       "Coleta Tipo - Processo Finalizado."},
      {"ColetaProduto",
       transfer::ClassId::TListaColetaProduto,
       transfer::TColetaProduto::FNo_Produto,
       {"Garrafa PET", "Lata"},
       "Preparando para receber produtos de coleta. Total: 2",
       "Obtendo produto de coleta: Lata",
       "Coleta Produto - Processo Finalizado."},
      {"ColetaProdutoCliente",
       transfer::ClassId::TListaColetaProdutoCliente,
       transfer::TColetaProdutoCliente::FCd_Produto,
       {"P1", "P2"},
       "Preparando para receber produtos. Total: 2",
       "Obtendo produto: P2 - Cliente: 55",
       "Coleta Produto/ Cliente - Processo Finalizado."},
      {"ItemColetaResiduo",
       transfer::ClassId::TListaItemColetaResiduo,
       transfer::TItemColetaResiduo::FCd_Item_Coleta_Residuo,
       {"611", "612", "621", "631"},
       "Preparando para receber residuo. Total: 4",
       "Obtendo Residuo: Lodo - Coleta: 61",
       "ItemColetaResiduo - Processo Finalizado."},
      {"ItemColetaReciclado",
       transfer::ClassId::TListaItemColetaReciclado,
       transfer::TItemColetaReciclado::FCd_Item_Coleta_Reciclado,
       {"6201", "6202", "6301"},
       "Preparando para receber produtos. Total: 3",
       "Obtendo Reciclado: P2 - Coleta: 62",
       "ItemColetaResiduo - Processo Finalizado."},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.suffix);
    // The helper gets a call that takes vTipo and a page, and a log reader, and checks the count,
    // the list and the pages against the entry.
    liststest::ExpectCountListAndPages(
        [&](const std::string& vTipo, int vInicio, int vFim) {
          return CallList(*s_, list.suffix, list.listClass, vTipo, vInicio, vFim);
        },
        [&](const std::string& first) { return s_->LogFrom(first); },
        {list.key, list.keys, list.countLine, list.rowLine, list.closing});
  }
  // The recyclable item's columns, units and flags included.
  const liststest::ListAnswer items =
      CallList(*s_, "ItemColetaReciclado", transfer::ClassId::TListaItemColetaReciclado, "I", 2, 2);
  // Page 2..2 of the recyclable items is 6202, which is product P2 with unit 1 and is marked 'C'
  // in the fixture.
  ASSERT_TRUE(items.list);
  namespace R = transfer::TItemColetaReciclado;
  const transfer::Record& item = *items.list->items().front();
  EXPECT_EQ(item.Get(R::FNo_Produto), "Lata");
  EXPECT_EQ(item.Get(R::FDs_Unidade), "KG");
  EXPECT_EQ(item.Get(R::FStatus_Mobile), "C");
  EXPECT_EQ(item.Get(R::FAo_Destruicao), "S");
}

}  // namespace
