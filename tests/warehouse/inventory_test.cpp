// Inventories over HTTP: the open inventories with their items, their bar codes (always whole), the
// scan that finds a product by any of its codes and adds its quantity, the direct count, and the
// upload of a device's counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <tuple>

#include "transfer/json_writer.h"
#include "transfer/schema.h"
#include "warehouse_fixture.h"

namespace {

using Texts = std::vector<std::string>;
using warehousetest::kFalse;
using warehousetest::kTrue;

//   inventories: 1 open, active, stock place 1 (company 1): items 11 P1 (unit UN, counts still empty),
//     12 P2 (unit CX, 3 counted); 5 open, stock place 3: item 51 P4; 2 open without items;
//     3 closed (item 31); 4 not active (item 41)
//   P1 and P2 are registered for stock place 1; shelf address of P1 there longer than 25 characters
//   further bar codes: P1 CB-P1-A and CB-P1-B, P2 PAC, P4 CB-P4 (P4 has no own bar code)
//   packages: P1 CX-P1 of 12, P1 PAC of 10 and P2 PAC of 6 (one code, two products), P2 CX-P2 of 4
//   serial number NS-1 of P4; P3's own cost at company 1 is 1.75 (general 2.5)
constexpr const char* kInventory =
    "INSERT INTO inventario_estoque (nr_inventario, dt_inventario, cd_estoque, status, dt_encerramento,"
    " dt_cancelamento) VALUES (1, DATE '2026-12-12', 1, 'A', NULL, NULL), (2, DATE '2026-12-12', 2, 'A', NULL, NULL),"
    " (3, DATE '2026-12-01', 1, 'A', DATE '2026-12-02', NULL), (4, DATE '2026-12-01', 1, 'I', NULL, NULL),"
    " (5, DATE '2026-12-13', 3, 'A', NULL, NULL), (6, DATE '2026-12-13', 1, 'A', NULL, DATE '2026-12-13');"
    "INSERT INTO itens_inventario_estoque (nreg, nr_inventario, cd_produto, unidade_estoque, qtd_contada,"
    " qtd_conferida) VALUES (11, 1, 'P1', 1, NULL, NULL), (12, 1, 'P2', 2, 3, 3), (31, 3, 'P1', 1, 1, 1),"
    " (41, 4, 'P2', 1, 0, 0), (51, 5, 'P4', 1, NULL, NULL), (61, 6, 'P3', 1, NULL, NULL);"
    "INSERT INTO produto_endereco (cd_produto, cd_estoque, endereco) VALUES"
    " ('P1', 1, 'Rua A - Prateleira 03 - Nível 2 - Fundo'), ('P1', 2, 'Loja');"
    "INSERT INTO produto_estoque (cd_produto, cd_estoque) VALUES ('P1', 1), ('P2', 1);"
    "INSERT INTO codigo_barra (cd_produto, codigo_barra) VALUES ('P1', 'CB-P1-A'), ('P1', 'CB-P1-B'), ('P2', 'PAC'),"
    " ('P4', 'CB-P4');"
    "INSERT INTO embalagem_produto (cd_produto, codigo_barra, quantidade, descricao) VALUES"
    " ('P1', 'CX-P1', 12, 'Caixa'), ('P1', 'PAC', 10, 'Pacote'), ('P2', 'PAC', 6, 'Pacote'), ('P2', 'CX-P2', 4, "
    "'Fardo');"
    "INSERT INTO numero_de_serie (cd_numero_serie, cd_produto, ativo, id, cd_estoque) VALUES ('NS-1', 'P4', 'S', 1, 2);"
    "INSERT INTO custo_produto_empresa (cd_produto, id, vl_custo) VALUES ('P3', 1, 1.75);"
    "INSERT INTO parametro (chave, valor) VALUES ('AO_UTILIZA_CUSTO_INDIVIDUAL_EMPRESA', 'N');";

constexpr const char* kItems =
    "SELECT cd_produto, qtd_contada, qtd_conferida FROM itens_inventario_estoque WHERE nr_inventario = 1"
    " ORDER BY cd_produto";
constexpr const char* kBlocked = "SELECT cd_produto, bloqueado FROM produto ORDER BY cd_produto";

class Inventory : public ::testing::Test {
 protected:
  void SetUp() override { s_ = warehousetest::Start(kInventory); }
  rpctest::HttpReply Scan(const std::string& code, const std::string& inventory = "1") {
    return s_->Call("RetornaQtdProdutoInventario", {code, inventory});
  }
  std::unique_ptr<warehousetest::Server> s_;
};

TEST_F(Inventory, OpenActiveInventoriesWithTheirItems) {
  namespace T = transfer::TInventario;
  namespace I = transfer::TItensInventario;
  const transfer::ClassId kList = transfer::TListaInventario::Class;
  liststest::ListAnswer count = s_->List("Inventario", kList, "T");
  ASSERT_TRUE(count.list) << count.body;
  EXPECT_EQ(liststest::Column(*count.list, T::FQtd_Registro), Texts{"2"});
  EXPECT_FALSE(s_->LogFrom("Preparando para receber inventário. Total: 2").empty());

  liststest::ListAnswer page = s_->List("Inventario", kList, "I", 1, 1);
  ASSERT_TRUE(page.list) << page.body;
  ASSERT_EQ(page.list->items().size(), 1u);
  const transfer::Record& um = *page.list->items()[0];
  EXPECT_EQ(
      Texts({um.Get(T::FNr_Inventario), um.Get(T::FDt_Inventario), um.Get(T::FCd_Estoque), um.Get(T::FDescricao)}),
      (Texts{"1", "12/12/2026", "1", "Depósito"}));
  Texts items;
  for (const transfer::Record* i : um.items(T::FItensInventario)) {
    items.push_back(i->Get(I::FNreg) + "|" + i->Get(I::FCd_Produto) + "|" + i->Get(I::FCd_Produto_Original) + "|" +
                    i->Get(I::FDescricao) + "|" + i->Get(I::FQtd_Conferida) + "|" + i->Get(I::FDsPlano_Contas) + "|" +
                    i->Get(I::FDsEndereco) + "|" + i->Get(I::FDsGrupo) + "|" + i->Get(I::FDsFabricante));
  }
  // An empty count shows as 0; the address is cut to 25 characters.
  EXPECT_EQ(items, (Texts{"11|P1|O-P1|Parafuso|0|Revenda|Rua A - Prateleira 03 - N|Geral|Aurora",
                          "12|P2|O-P2|Tinta|3|Revenda||Geral|"}));
  EXPECT_EQ(
      s_->LogFrom("Obtendo inventário: 1"),
      (Texts{"Obtendo inventário: 1", "Inventário estoque - Processo Finalizado.", "----------------------------"}));
  liststest::ListAnswer all = s_->List("Inventario", kList, "");
  ASSERT_TRUE(all.list) << all.body;
  EXPECT_EQ(liststest::Column(*all.list, T::FNr_Inventario), (Texts{"1", "5"}));
}

TEST_F(Inventory, BarCodesAreAlwaysAnsweredWhole) {
  namespace B = transfer::TInventario_barra;
  const transfer::ClassId kList = transfer::TListaInventario_barra::Class;
  // The further bar codes of a product with its own bar code, by the item's unit; the packages.
  const Texts expected{"P1|O-P1|Caixa|CX-P1|12", "P1|O-P1|Pacote|PAC|10", "P1|O-P1|UN|CB-P1-A|1",
                       "P1|O-P1|UN|CB-P1-B|1",   "P2|O-P2|CX|PAC|1",      "P2|O-P2|Fardo|CX-P2|4",
                       "P2|O-P2|Pacote|PAC|6"};
  for (const auto& [vTipo, vInicio, vFim] : {std::tuple{"I", 1, 2}, std::tuple{"", 0, 0}, std::tuple{"i", 5, 1}}) {
    SCOPED_TRACE(vTipo);
    liststest::ListAnswer answer = s_->List("Inventario_barra", kList, vTipo, vInicio, vFim);
    ASSERT_TRUE(answer.list) << answer.body;
    Texts rows;
    for (const transfer::Record* r : answer.list->items()) {
      rows.push_back(r->Get(B::FCd_Produto) + "|" + r->Get(B::FCd_Produto_Original) + "|" + r->Get(B::FDescricao) +
                     "|" + r->Get(B::FCodigo_Barra) + "|" + r->Get(B::FQuantidade));
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, expected);
  }
  EXPECT_FALSE(s_->LogFrom("Obtendo Produto: P1 - UN - Código barra: CB-P1-A").empty());
  EXPECT_EQ(s_->Log().end()[-2], "Códigos de barra - Processo Finalizado.");
  liststest::ListAnswer count = s_->List("Inventario_barra", kList, "T", 1, 2);
  ASSERT_TRUE(count.list) << count.body;
  EXPECT_EQ(liststest::Column(*count.list, B::FQtd_Registro), Texts{"7"});
  EXPECT_EQ(s_->LogFrom("Preparando para receber grupo. Total: 7"),
            (Texts{"Preparando para receber grupo. Total: 7", "Códigos de barra - Processo Finalizado.",
                   "----------------------------"}));
}

TEST_F(Inventory, EachLookupOfTheScanAddsItsQuantity) {
  const struct {
    const char* code;
    const char* answer;
    Texts items;  // inventory 1 afterwards: product|counted|checked
  } scans[] = {
      // A package code: its quantity, added to a count the ERP left empty.
      {"CX-P1", kTrue, {"P1|12|12", "P2|3|3"}},
      // One package code of two products names none: the further bar code finds P2.
      {"PAC", kTrue, {"P1|12|12", "P2|4|4"}},
      {"CB-P1-A", kTrue, {"P1|13|13", "P2|4|4"}},
      // A serial number, of any stock place: its product joins the inventory.
      {"NS-1", kTrue, {"P1|13|13", "P2|4|4", "P4|1|1"}},
      // The product's codes, also of a product not registered for the stock place.
      {"P1", kTrue, {"P1|14|14", "P2|4|4", "P4|1|1"}},
      {"O-P1", kTrue, {"P1|15|15", "P2|4|4", "P4|1|1"}},
      {"A-P1", kTrue, {"P1|16|16", "P2|4|4", "P4|1|1"}},
      {"B-P1", kTrue, {"P1|17|17", "P2|4|4", "P4|1|1"}},
      {"O-P3", kTrue, {"P1|17|17", "P2|4|4", "P3|1|1", "P4|1|1"}},
      // Nothing, or an inactive product: nothing written.
      {"B-P5", kFalse, {"P1|17|17", "P2|4|4", "P3|1|1", "P4|1|1"}},
      {"NADA' OR '1'='1", kFalse, {"P1|17|17", "P2|4|4", "P3|1|1", "P4|1|1"}},
  };
  std::size_t logLines = 0;
  for (const auto& scan : scans) {
    EXPECT_EQ(Scan(scan.code).body, scan.answer) << scan.code;
    EXPECT_EQ(s_->Rows(kItems), scan.items) << scan.code;
    // The scan writes no log line (the session's first call logs the session's start).
    if (logLines != 0) {
      EXPECT_EQ(s_->Log().size(), logLines) << scan.code;
    }
    logLines = s_->Log().size();
  }
  EXPECT_EQ(s_->Rows(kBlocked), (Texts{"P1|I-1", "P2|I-1", "P3|I-1", "P4|I-1", "P5|"}));
  // A new item: the product as its display code, its stock unit, the cost, not yet authorised.
  EXPECT_EQ(s_->Row("SELECT cd_produto_display, unidade_estoque, vl_custo, autorizado, (dt_mobile IS NOT NULL)::int"
                    " FROM itens_inventario_estoque WHERE nr_inventario = 1 AND cd_produto = 'P3'"),
            "P3|1|2,5|N|1");
}

TEST_F(Inventory, TwoScansGiveTheQuantityThenTwiceIt) {
  for (const char* code : {"CX-P1", "O-P3"}) {
    SCOPED_TRACE(code);
    const std::string product = code == std::string("CX-P1") ? "P1" : "P3";
    const std::string q = code == std::string("CX-P1") ? "12" : "1";
    const std::string q2 = code == std::string("CX-P1") ? "24" : "2";
    const std::string item =
        "SELECT qtd_contada, qtd_conferida FROM itens_inventario_estoque"
        " WHERE nr_inventario = 1 AND cd_produto = '" +
        product + "'";
    EXPECT_EQ(Scan(code).body, kTrue);
    EXPECT_EQ(s_->Row(item), q + "|" + q);
    EXPECT_EQ(Scan(code).body, kTrue);
    EXPECT_EQ(s_->Row(item), q2 + "|" + q2);
  }
}

TEST_F(Inventory, ANewItemCostsWhatTheParameterSays) {
  EXPECT_EQ(Scan("O-P3").body, kTrue);
  s_->Exec("UPDATE parametro SET valor = 'S' WHERE chave = 'AO_UTILIZA_CUSTO_INDIVIDUAL_EMPRESA'");
  s_->Exec("INSERT INTO inventario_estoque (nr_inventario, cd_estoque, status) VALUES (7, 2, 'A')");
  EXPECT_EQ(Scan("O-P3", "7").body, kTrue);
  EXPECT_EQ(s_->Rows("SELECT nr_inventario, vl_custo FROM itens_inventario_estoque WHERE cd_produto = 'P3'"
                     " AND nr_inventario IN (1, 7) ORDER BY nr_inventario"),
            (Texts{"1|2,5", "7|1,75"}));
}

TEST_F(Inventory, AScanOfNoInventoryFailsAndWritesNothing) {
  for (const char* inventory : {"999", "1' OR '1'='1"}) {
    rpctest::HttpReply reply = Scan("CX-P1", inventory);
    EXPECT_EQ(reply.status, 500) << inventory << ": " << reply.body;
  }
  EXPECT_EQ(s_->Rows(kItems), (Texts{"P1||", "P2|3|3"}));
  EXPECT_EQ(s_->Rows(kBlocked), (Texts{"P1|", "P2|", "P3|", "P4|", "P5|"}));
}

TEST_F(Inventory, TheDirectCountReplacesTheCountAndBlocksTheProduct) {
  const struct {
    const char* nreg;
    const char* inventory;
    const char* product;
    const char* quantity;
    const char* answer;
    Texts items;
    Texts blocked;
  } counts[] = {
      {"11", "1", "P1", "7", kTrue, {"P1|7|7", "P2|3|3"}, {"P1|I-1", "P2|", "P3|", "P4|", "P5|"}},
      // No item of that NREG: nothing counted, the product still blocked.
      {"999", "1", "P2", "5", kTrue, {"P1|7|7", "P2|3|3"}, {"P1|I-1", "P2|I-1", "P3|", "P4|", "P5|"}},
      // A quantity as the device writes it, with a decimal comma.
      {"11", "1", "P1", "7,5", kTrue, {"P1|7,5|7,5", "P2|3|3"}, {"P1|I-1", "P2|I-1", "P3|", "P4|", "P5|"}},
      // A quantity that is no number: false, nothing changed.
      {"12", "1", "P3", "abc", kFalse, {"P1|7,5|7,5", "P2|3|3"}, {"P1|I-1", "P2|I-1", "P3|", "P4|", "P5|"}},
      // A quote in the inventory number stays inside the text.
      {"12",
       "1' WHERE 1=1 --",
       "P2",
       "8",
       kTrue,
       {"P1|7,5|7,5", "P2|8|8"},
       {"P1|I-1", "P2|I-1' WHERE 1=1 --", "P3|", "P4|", "P5|"}},
  };
  for (const auto& c : counts) {
    SCOPED_TRACE(c.quantity);
    EXPECT_EQ(s_->Call("AtualizaProdutoInventario", {c.nreg, c.inventory, c.product, c.quantity}).body, c.answer);
    EXPECT_EQ(s_->Rows(kItems), c.items);
    EXPECT_EQ(s_->Rows(kBlocked), c.blocked);
  }
}

std::string Counts(const std::vector<std::array<std::string, 3>>& entries) {
  namespace C = transfer::TInventario_conferido;
  transfer::List list(transfer::ClassId::TListaInventario_conferido);
  for (const auto& [produto, inventario, quantidade] : entries) {
    transfer::Record& r = list.Add();
    r.Set(C::FNreg, "0");
    r.Set(C::FCd_Produto, produto);
    r.Set(C::FNr_Inventario, inventario);
    r.Set(C::FQuantidade, quantidade);
  }
  return transfer::ToJSON(&list);
}

TEST_F(Inventory, TheUploadReplacesCountsAndTheLaterEntryWins) {
  EXPECT_EQ(s_->Upload("SincronizarInventario", Counts({{"P1", "1", "5"}, {"P2", "1", "8"}, {"P1", "1", "9"}})).body,
            kTrue);
  EXPECT_EQ(s_->Rows(kItems), (Texts{"P1|9|9", "P2|8|8"}));
  EXPECT_EQ(s_->Rows(kBlocked)[0], "P1|");  // the upload blocks nothing
  EXPECT_EQ(s_->LogFrom("Criando variáveis para receber conferência de inventário..."),
            (Texts{"Criando variáveis para receber conferência de inventário...", "Processo Finalizado.",
                   "----------------------------"}));
  // A count that is no number rolls back the counts before it.
  EXPECT_EQ(s_->Upload("SincronizarInventario", Counts({{"P1", "1", "1"}, {"P2", "1", "muitos"}})).body, kFalse);
  EXPECT_EQ(s_->Rows(kItems), (Texts{"P1|9|9", "P2|8|8"}));
  EXPECT_TRUE(s_->Log().end()[-2].starts_with("Erro: ")) << s_->Log().end()[-2];
  EXPECT_EQ(s_->Upload("SincronizarInventario", "null").body, kFalse);
  EXPECT_EQ(s_->Log().back(), "Lista inventário preenchido não associada!");
}

}  // namespace
