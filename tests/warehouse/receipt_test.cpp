// The goods receipt over HTTP: the open receipts (at most nine) with their unchecked items, the bar
// codes still to check, the blind-check upload with typed and generated lots, and the lot-number
// generator with its mask.
#include <gtest/gtest.h>

#include <algorithm>

#include "transfer/json_writer.h"
#include "transfer/schema.h"
#include "warehouse_fixture.h"

namespace {

using Texts = std::vector<std::string>;
using warehousetest::kFalse;
using warehousetest::kTrue;

//   receipts (supplier 7): 1 open, unchecked, stock place 1: items 11 P1 (unit CX) 10, 12 P2 5, 13 P3 8
//     2 open, item 21 already checked (4), 22 P2 unchecked: not listed, its bar codes still are
//     3 closed (P4); 5 cancelled (P5)
//     4 open, stock place 3: item 41 with an empty check (not listed among its items), 42 P1 6
//   packages: P1 CX-P1 of 12 and FD-P1 of 48, P4 CX-P4 of 2
//   lot mask L-AAMM-NN: AA '24', MM '05', NN the next value of a sequence
constexpr const char* kReceipts =
    "INSERT INTO fornecedor (cd_fornecedor, ds_fornecedor) VALUES (7, 'Aurora Ferragens');"
    "INSERT INTO entrada_estoque (nr_entrada, dt_entrada, cd_fornecedor, nr_documento, cd_estoque, aoencerramento,"
    " ao_cancelado) VALUES (1, DATE '2026-12-01', 7, 1001, 1, 'N', 'N'), (2, DATE '2026-12-02', 7, 1002, 1, 'N', 'N'),"
    " (3, DATE '2026-12-03', 7, 1003, 1, 'S', 'N'), (4, DATE '2026-12-04', 7, 1004, 3, 'N', 'N'),"
    " (5, DATE '2026-12-05', 7, 1005, 1, 'N', 'S');"
    "INSERT INTO itens_entrada_estoque (nreg, nr_entrada, cd_produto, unidade_entrada, qtd_entrada, qtd_espelho) VALUES"
    " (11, 1, 'P1', 2, 10, -1), (12, 1, 'P2', 1, 5, -1), (13, 1, 'P3', 1, 8, -1), (21, 2, 'P1', 1, 4, 4),"
    " (22, 2, 'P2', 1, 3, -1), (31, 3, 'P4', 1, 1, -1), (41, 4, 'P3', 1, 2, NULL), (42, 4, 'P1', 1, 6, -1),"
    " (51, 5, 'P5', 1, 1, -1);"
    "INSERT INTO embalagem_produto (cd_produto, codigo_barra, quantidade, descricao) VALUES"
    " ('P1', 'CX-P1', 12, 'Caixa'), ('P1', 'FD-P1', 48, 'Fardo'), ('P4', 'CX-P4', 2, 'Par');"
    "INSERT INTO parametro (chave, valor) VALUES ('MASCARA_LOTE', 'L-AAMM-NN');"
    "CREATE SEQUENCE seq_lote_teste;"
    "INSERT INTO lote_mascara (sigla, formula) VALUES ('MM', 'SELECT ''05'' FROM DUAL'),"
    " ('AA', 'SELECT ''24'' FROM DUAL'), ('NN', 'SELECT SEQ_LOTE_TESTE.NEXTVAL FROM DUAL');";

// Every stored lot, sorted by lot number, so a check test can compare all lots as whole rows; an
// empty result means the upload wrote no lot or rolled it back.
constexpr const char* kLots =
    "SELECT chave, nr_lote, lote_original, cd_produto, quantidade, tipo, tipo_mov, data, dt_validade, id"
    " FROM lote_produto ORDER BY nr_lote";
// The checked quantity of receipt 1's three items in NREG order. The fixture starts each at -1,
// the value of an unchecked item, so a -1 after an upload shows the item was not written or its
// write was rolled back.
constexpr const char* kCounts =
    "SELECT nreg, qtd_espelho FROM itens_entrada_estoque WHERE nr_entrada = 1 ORDER BY nreg";

// Joins three text fields of each top-level record with "|", keeping the list's order; callers
// sort the rows when the server's order is not what the test checks.
Texts Texts3(const transfer::List& list, transfer::TextField a, transfer::TextField b, transfer::TextField c) {
  Texts rows;
  for (const transfer::Record* r : list.items()) rows.push_back(r->Get(a) + "|" + r->Get(b) + "|" + r->Get(c));
  return rows;
}

// The upload's JSON: receipts of items of lots.
struct Lote {
  // One lot of an item, all as text: its number, its quantity and its expiry date. With the item's
  // automatic flag at "S" the typed number is not stored and a generated one takes its place, as
  // the IGNORADO entry of the check test shows.
  std::string lote, quantidade, validade;
};
// One line of the check: the receipt item's NREG, the checked quantity, the product code, the
// automatic-lot flag ("S" or "N") and the lots typed for it.
struct Item {
  std::string nreg, quantidade, produto, automatico;
  std::vector<Lote> lotes;
};
// Builds the JSON of one receipt check: a single header record with the receipt number and the
// check's date and time, each item nested under that header and each lot nested under its item. An
// empty items vector gives a header alone.
std::string Espelho(const std::string& nrEntrada, const std::string& data, const std::vector<Item>& items) {
  namespace E = transfer::TEspelho_Preenchido;
  namespace I = transfer::TItensEspelho_Preenchido;
  namespace L = transfer::TItensEspelho_Lote;
  transfer::List list(transfer::ClassId::TListaEspelho_Preenchido);
  transfer::Record& espelho = list.Add();
  espelho.Set(E::FNr_Entrada, nrEntrada);
  espelho.Set(E::FData, data);
  for (const Item& i : items) {
    // Add with a parent and a field nests the new record under that parent instead of adding
    // another top-level record, so items and lots keep the order of the vectors.
    transfer::Record& item = list.Add(espelho, E::FItensEspelho_Preenchido);
    item.Set(I::FNreg, i.nreg);
    item.Set(I::FQtd_Produto, i.quantidade);
    item.Set(I::FCd_Produto, i.produto);
    item.Set(I::FLote_Automatico, i.automatico);
    for (const Lote& l : i.lotes) {
      transfer::Record& lote = list.Add(item, I::FItensEspelho_Lote);
      lote.Set(L::FLote, l.lote);
      lote.Set(L::FQuantidade, l.quantidade);
      lote.Set(L::FDt_Validade, l.validade);
    }
  }
  return transfer::ToJSON(&list);
}

// Each test's SetUp starts the server from kReceipts, and every expected row below assumes that
// starting data.
class Receipts : public ::testing::Test {
 protected:
  void SetUp() override { s_ = warehousetest::Start(kReceipts); }
  std::unique_ptr<warehousetest::Server> s_;
};

// The "T" form answers only the total: 2 counts receipts 1 and 4, while receipt 2 is left out
// because its item 21 is already checked, receipt 3 is closed and receipt 5 cancelled.
TEST_F(Receipts, OpenUncheckedReceiptsWithTheirUncheckedItemsInEveryForm) {
  namespace E = transfer::TEspelho_Entrada;
  namespace I = transfer::TItensEspelho_Entrada;
  const transfer::ClassId kList = transfer::TListaEspelho_Entrada::Class;
  liststest::ListAnswer count = s_->List("Espelho_Entrada", kList, "T");
  ASSERT_TRUE(count.list) << count.body;
  EXPECT_EQ(liststest::Column(*count.list, E::FQtd_Registro), Texts{"2"});
  // The count record carries the total alone, so its receipt number is empty.
  EXPECT_EQ(liststest::Column(*count.list, E::FNr_Entrada), Texts{""});
  EXPECT_EQ(s_->LogFrom("Preparando para receber entrada. Total: 2"),
            (Texts{"Preparando para receber entrada. Total: 2", "Espelho de Entrada - Processo Finalizado.",
                   "----------------------------"}));

  // The "X" form answers each listed receipt with its items in full, and there the total field is
  // empty.
  liststest::ListAnswer all = s_->List("Espelho_Entrada", kList, "X");
  ASSERT_TRUE(all.list) << all.body;
  ASSERT_EQ(all.list->items().size(), 2u);
  const transfer::Record& um = *all.list->items()[0];
  EXPECT_EQ(Texts({um.Get(E::FNr_Entrada), um.Get(E::FDt_Entrada), um.Get(E::FCd_Fornecedor), um.Get(E::FNo_Fornecedor),
                   um.Get(E::FNr_Documento), um.Get(E::FQtd_Registro)}),
            (Texts{"1", "01/12/2026", "7", "Aurora Ferragens", "1001", ""}));
  Texts items;
  for (const transfer::Record* i : um.items(E::FItensEspelho_Entrada)) {
    items.push_back(i->Get(I::FNo_Produto) + "|" + i->Get(I::FCd_Produto) + "|" + i->Get(I::FCd_Codigo_Barra) + "|" +
                    i->Get(I::FCd_Codigo_Original) + "|" + i->Get(I::FCd_Unidade) + "|" + i->Get(I::FDs_Unidade) + "|" +
                    i->Get(I::FUtiliza_Lote) + "|" + i->Get(I::FQuantidade) + "|" + i->Get(I::FNreg) + "|" +
                    i->Get(I::FLote_Automatico) + "|" + i->Get(I::FObriga_Vencimento));
  }
  // Only the unchecked items appear, each with its unit's code and description (item 11 shows unit
  // 2 as CX) and the quantity received; the expected order follows the product names.
  EXPECT_EQ(items, (Texts{"Cola|P3||O-P3|1|UN|S|8|13|S|N", "Parafuso|P1|B-P1|O-P1|2|CX|N|10|11|N|N",
                          "Tinta|P2|B-P2|O-P2|1|UN|S|5|12|N|S"}));
  // The receipt with an item whose check is empty is listed, without that item.
  const transfer::Record& quatro = *all.list->items()[1];
  // Receipt 4 comes second; of its items only 42 is listed, since 41's check is empty.
  EXPECT_EQ(quatro.Get(E::FNr_Entrada), "4");
  ASSERT_EQ(quatro.items(E::FItensEspelho_Entrada).size(), 1u);
  EXPECT_EQ(quatro.items(E::FItensEspelho_Entrada)[0]->Get(I::FNreg), "42");
  EXPECT_EQ(s_->LogFrom("Obtendo itens da entrada: 1"),
            (Texts{"Obtendo itens da entrada: 1", "Obtendo itens da entrada: 4",
                   "Espelho de Entrada - Processo Finalizado.", "----------------------------"}));

  // The "I" form with start 2 and end 2 answers the second receipt alone; a page starting past
  // both receipts answers a result holding null rather than an empty list.
  liststest::ListAnswer page = s_->List("Espelho_Entrada", kList, "I", 2, 2);
  ASSERT_TRUE(page.list) << page.body;
  EXPECT_EQ(liststest::Column(*page.list, E::FNr_Entrada), Texts{"4"});
  EXPECT_EQ(s_->List("Espelho_Entrada", kList, "I", 3, 9).body, "{\"result\":[null]}");
}

// Ten open receipts, each with one unchecked item: the total and the full listing both stop at
// nine.
TEST(ReceiptList, TenOpenReceiptsGiveNineAlsoCounted) {
  auto s = warehousetest::Start(
      "INSERT INTO fornecedor (cd_fornecedor, ds_fornecedor) VALUES (7, 'Aurora');"
      "INSERT INTO entrada_estoque (nr_entrada, cd_fornecedor, cd_estoque, aoencerramento, ao_cancelado)"
      " SELECT g, 7, 1, 'N', 'N' FROM generate_series(1, 10) g;"
      "INSERT INTO itens_entrada_estoque (nreg, nr_entrada, cd_produto, unidade_entrada, qtd_entrada, qtd_espelho)"
      " SELECT g, g, 'P1', 1, 1, -1 FROM generate_series(1, 10) g;");
  const transfer::ClassId kList = transfer::TListaEspelho_Entrada::Class;
  liststest::ListAnswer count = s->List("Espelho_Entrada", kList, "T");
  ASSERT_TRUE(count.list) << count.body;
  EXPECT_EQ(liststest::Column(*count.list, transfer::TEspelho_Entrada::FQtd_Registro), Texts{"9"});
  liststest::ListAnswer all = s->List("Espelho_Entrada", kList, "");
  ASSERT_TRUE(all.list) << all.body;
  const Texts numbers = liststest::Column(*all.list, transfer::TEspelho_Entrada::FNr_Entrada);
  ASSERT_EQ(numbers.size(), 9u);
  // Compared as integers, so the order is checked by value and not as text.
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end(),
                             [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); }));
}

// P1 is listed by its own code B-P1 and its packages CX-P1 (12) and FD-P1 (48), P2 by B-P2; P3 has
// no bar code, and P4's CX-P4 is absent because P4 sits only in closed receipt 3. P1 and P2 appear
// once although items of several receipts name them.
TEST_F(Receipts, BarCodesOfProductsStillToCheckOnceEach) {
  namespace C = transfer::TCodigo_Barra;
  const transfer::ClassId kList = transfer::TListaCodigo_Barra::Class;
  liststest::ListAnswer count = s_->List("Codigo_Barra", kList, "T");
  ASSERT_TRUE(count.list) << count.body;
  EXPECT_EQ(liststest::Column(*count.list, C::FQtd_Registro), Texts{"4"});
  liststest::ListAnswer all = s_->List("Codigo_Barra", kList, "X");
  ASSERT_TRUE(all.list) << all.body;
  Texts rows = Texts3(*all.list, C::FCd_Produto, C::FCodigo_Barra, C::FQuantidade);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (Texts{"P1|B-P1|1", "P1|CX-P1|12", "P1|FD-P1|48", "P2|B-P2|1"}));
  // The original-code column is empty on every bar-code row.
  EXPECT_EQ(liststest::Column(*all.list, C::FCd_Produto_Original), (Texts{"", "", "", ""}));
  EXPECT_FALSE(s_->LogFrom("Obtendo código de barra: CX-P1").empty());
  EXPECT_EQ(s_->Log().back(), "----------------------------");
  EXPECT_EQ(s_->Log().end()[-2], "Código de barra - Processo Finalizado.");
}

// Item 11 has no lots; item 12 has two typed lots, one with a decimal comma and one without an
// expiry; item 13 is automatic, so both its lots are generated and the typed IGNORADO is dropped.
TEST_F(Receipts, TheCheckWritesCountsAndTypedAndGeneratedLots) {
  const std::string json = Espelho("1", "13/12/2026 10:30:00",
                                   {{"11", "10", "P1", "N", {}},
                                    {"12", "5", "P2", "N", {{"LT-A", "3", "31/12/2027"}, {"LT-B", "2,5", ""}}},
                                    {"13", "8", "P3", "S", {{"IGNORADO", "4", ""}, {"", "4", "01/06/2027"}}}});
  rpctest::HttpReply reply = s_->Upload("SincronizarEspelho", json);
  EXPECT_EQ(reply.body, kTrue);
  // Each checked quantity replaces the item's -1.
  EXPECT_EQ(s_->Rows(kCounts), (Texts{"11|10", "12|5", "13|8"}));
  // A generated lot ran the generator once per lot (its sequence symbol tells them apart) and keeps
  // no original; a typed lot is its own original; the entry belongs to the receipt's company.
  EXPECT_EQ(s_->Rows(kLots), (Texts{"1|L-2405-1||P3|4|E|E|13/12/2026 10:30:00||1",
                                    "1|L-2405-2||P3|4|E|E|13/12/2026 10:30:00|01/06/2027|1",
                                    "1|LT-A|LT-A|P2|3|E|E|13/12/2026 10:30:00|31/12/2027|1",
                                    "1|LT-B|LT-B|P2|2,5|E|E|13/12/2026 10:30:00||1"}));
  EXPECT_EQ(
      s_->LogFrom("Commit - Entrada 1 atualizada com êxito !"),
      (Texts{"Commit - Entrada 1 atualizada com êxito !", "Processo Finalizado.", "----------------------------"}));
  // The upload's opening log line.
  EXPECT_FALSE(s_->LogFrom("Criando variáveis para receber conferência das entradas de estoque...").empty());
  // Checked, the receipt leaves the list; the bar codes of receipt 2's unchecked item stay.
  liststest::ListAnswer count = s_->List("Espelho_Entrada", transfer::TListaEspelho_Entrada::Class, "T");
  ASSERT_TRUE(count.list);
  // After the check only receipt 4 is still listed.
  EXPECT_EQ(liststest::Column(*count.list, transfer::TEspelho_Entrada::FQtd_Registro), Texts{"1"});
}

// The cases run in order on the same data: the first one commits item 11's 10, so each later
// failing case must leave exactly that state, with item 12 still at -1 although it was written
// before the failing statement.
TEST_F(Receipts, AFailingStatementRollsTheWholeCheckBack) {
  const struct {
    const char* name;
    std::string json;
    const char* answer;
    Texts counts;
    // An empty text skips the log checks.
    const char* errorLine;  // the start of the log's error line, when there is one
  } cases[] = {
      {"an item that does not exist",
       Espelho("1", "13/12/2026 10:30:00", {{"999", "1", "P1", "N", {}}, {"11", "10", "P1", "N", {}}}), kTrue,
       Texts{"11|10", "12|-1", "13|-1"}, ""},
      {"a date that does not match its mask",
       Espelho("1", "13/12/2026 10:30:00",
               {{"12", "5", "P2", "N", {}}, {"13", "8", "P3", "N", {{"L", "1", "xx/yy/zzzz"}}}}),
       kFalse, Texts{"11|10", "12|-1", "13|-1"}, "Erro: "},
      {"a quantity that is no number", Espelho("1", "x", {{"12", "cinco", "P2", "N", {}}}), kFalse,
       Texts{"11|10", "12|-1", "13|-1"}, "Erro: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(s_->Upload("SincronizarEspelho", c.json).body, c.answer);
    EXPECT_EQ(s_->Rows(kCounts), c.counts);
    EXPECT_TRUE(s_->Rows(kLots).empty());
    // Tests the first character, so the empty errorLine of the first case skips the log lines.
    if (*c.errorLine) {
      const Texts log = s_->Log();
      EXPECT_TRUE(log.end()[-2].starts_with(c.errorLine)) << log.end()[-2];
      EXPECT_EQ(log.back(), "----------------------------");
    }
  }
  // A body of null carries no list: the answer is false and the log ends with this message.
  EXPECT_EQ(s_->Upload("SincronizarEspelho", "null").body, kFalse);
  EXPECT_EQ(s_->Log().back(), "Lista Espelho Entrada não associada!");
}

// A formula that fails stops the generator: no lot is stored with a symbol left in it, the counts
// written before roll back with it.
TEST_F(Receipts, AFailingLotFormulaRollsTheCheckBack) {
  // Item 11's count is written before item 13's generated lot runs the failing MM formula, so the
  // rollback must return that count to -1.
  s_->Exec("UPDATE lote_mascara SET formula = 'SELECT 1 / 0 FROM DUAL' WHERE sigla = 'MM'");
  const std::string json =
      Espelho("1", "13/12/2026 10:30:00", {{"11", "10", "P1", "N", {}}, {"13", "8", "P3", "S", {{"", "4", ""}}}});
  EXPECT_EQ(s_->Upload("SincronizarEspelho", json).body, kFalse);
  EXPECT_EQ(s_->Rows(kCounts), (Texts{"11|-1", "12|-1", "13|-1"}));
  EXPECT_TRUE(s_->Rows(kLots).empty());
  const Texts log = s_->Log();
  EXPECT_TRUE(log.end()[-2].starts_with("Erro: F_Gera_Lote - fórmula da sigla MM: ")) << log.end()[-2];
  // Called directly, the generator fails with status 500 and the same message in the body.
  rpctest::HttpReply remote = s_->Call("F_Gera_Lote", {"P3"});
  EXPECT_EQ(remote.status, 500) << remote.body;
  EXPECT_NE(remote.body.find("F_Gera_Lote - fórmula da sigla MM"), std::string::npos) << remote.body;
}

TEST_F(Receipts, TheLotMaskTakesEachSymbolsValueInOrder) {
  // XX yields a null value, YY returns no row, and PP reads the product's original code through
  // the :CODIGO parameter.
  s_->Exec(
      "INSERT INTO lote_mascara (sigla, formula) VALUES ('XX', 'SELECT NULL FROM DUAL'),"
      " ('YY', 'SELECT 1 FROM DUAL WHERE 1 = 0'),"
      " ('PP', 'SELECT CD_PRODUTO_ORIGINAL FROM PRODUTO WHERE CD_PRODUTO = :CODIGO')");
  const struct {
    const char* mask;
    const char* product;
    const char* lot;
  } cases[] = {
      {"L-AAMM", "P1", "L-2405"},      // a symbol of LOTE_MASCARA not in the mask changes nothing
      {"L-AAXXMMYY", "P1", "L-2405"},  // a null value and no row drop their symbols
      {"PP/AA", "P3", "O-P3/24"},      // the formula's parameter is the product code
      {"PP/AA", "P'9", "/24"},         // bound, not spliced
      {"", "P1", ""},                  // no mask
  };
  // Each case first stores its mask in MASCARA_LOTE, NULL for the empty one, then calls the
  // generator; the answer is the lot wrapped as the single text of a JSON result array.
  for (const auto& c : cases) {
    s_->Exec(std::string("UPDATE parametro SET valor = ") + (*c.mask ? "'" + std::string(c.mask) + "'" : "NULL") +
             " WHERE chave = 'MASCARA_LOTE'");
    EXPECT_EQ(s_->Call("F_Gera_Lote", {c.product}).body, std::string("{\"result\":[\"") + c.lot + "\"]}") << c.mask;
  }
}

}  // namespace
