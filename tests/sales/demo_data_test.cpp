// The demo data answers every sales list with the counts docs/sales.md shows.
#include <gtest/gtest.h>

#include "sales_server.h"
#include "transfer/schema.h"

namespace {

// Each sales list's count, and a single page holding all its rows, must both match the expected
// total from the demo data.
TEST(DemoData, AnswersEverySalesListWithTheDocumentedCounts) {
  auto server = salestest::StartServer();
  // The demo data replaces hand-written inserts, so every count below depends on its contents.
  server->erp().LoadDemoData();
  rpctest::HttpClient client(server->http());

  // One list to check: the path suffix, the list class, the field that holds the total, the
  // operator, and the expected total as text, since it is compared with a text field.
  struct Case {
    const char* suffix;
    transfer::ClassId listClass;
    transfer::TextField countField;
    const char* operador;
    const char* count;
  };
  // Tabela_Preco is listed for operators 1 and 2 with totals 10 and 5, so that list's size depends
  // on the operator.
  const Case cases[] = {
      {"Cliente", transfer::TListaCliente::Class, transfer::TCliente::FQtd_Registro, "1", "291"},
      {"Produto", transfer::TListaProduto::Class, transfer::TProduto::FQtd_Registro, "1", "56"},
      {"Grupo_Produto", transfer::TListaGrupo_Produto::Class, transfer::TGrupo_Produto::FQtd_Registro, "1", "6"},
      {"Estoque", transfer::TListaEstoque::Class, transfer::TEstoque::FQtd_Registro, "1", "61"},
      {"Servico", transfer::TListaServico::Class, transfer::TServico::FQtd_Registro, "1", "6"},
      {"Pagamento", transfer::TListaPagamento::Class, transfer::TPagamento::FQtd_Registro, "1", "46"},
      {"StatusCancela", transfer::TListaStatusCancela::Class, transfer::TStatusCancela::FQtd_Registro, "1", "5"},
      {"Tabela_Preco", transfer::TListaTabela_Preco::Class, transfer::TTabela_Preco::FQtd_Registro, "1", "10"},
      {"Tabela_Preco", transfer::TListaTabela_Preco::Class, transfer::TTabela_Preco::FQtd_Registro, "2", "5"},
      {"Escalonado", transfer::TListaEscalonado::Class, transfer::TEscalonado::FQtd_Registro, "1", "7"},
      {"ContratoProduto", transfer::TListaContratoProduto::Class, transfer::TContratoProduto::FQtd_Registro, "1", "34"},
  };
  // Each list is asked for its count, then for rows 1 to 500. Since 500 is above the largest total
  // (291), one page must hold every row.
  for (const Case& c : cases) {
    liststest::ListAnswer count = salestest::CallList(client, c.suffix, c.listClass, c.operador, "T");
    ASSERT_EQ(count.status, 200) << c.suffix << ": " << count.body;
    ASSERT_TRUE(count.list) << c.suffix;
    EXPECT_EQ(count.list->items()[0]->Get(c.countField), c.count) << c.suffix << " " << c.operador;
    liststest::ListAnswer page = salestest::CallList(client, c.suffix, c.listClass, c.operador, "I", 1, 500);
    ASSERT_EQ(page.status, 200) << c.suffix << ": " << page.body;
    ASSERT_TRUE(page.list) << c.suffix;
    // The page size is turned into text so that it compares against the same string as the count.
    EXPECT_EQ(std::to_string(page.list->items().size()), c.count) << c.suffix << " " << c.operador;
  }

  // Clients with 0, 1 and 2 addresses and contacts; a client without surname (220: 220 % 11 == 0).
  liststest::ListAnswer clients = salestest::CallList(client, "Cliente", transfer::TListaCliente::Class, "1", "");
  ASSERT_TRUE(clients.list);
  // sizes[a][c] counts clients with a addresses and c contacts. The two ASSERT_LE checks keep both
  // indexes within 0..2.
  std::size_t sizes[3][3] = {};
  bool withoutSurname = false;
  for (const transfer::Record* c : clients.list->items()) {
    const std::size_t addresses = c->items(transfer::TCliente::FEnderecoCliente).size();
    const std::size_t contacts = c->items(transfer::TCliente::FContatoCliente).size();
    ASSERT_LE(addresses, 2u);
    ASSERT_LE(contacts, 2u);
    ++sizes[addresses][contacts];
    if (c->Get(transfer::TCliente::FCd_Cliente) == "220") {
      // A missing surname shows as the name followed by one blank, as in the client list tests.
      withoutSurname = c->Get(transfer::TCliente::FNome_Cliente).ends_with(" ");
    }
  }
  // Only three combinations are required: (0,1), (1,2) and (2,0).
  EXPECT_GT(sizes[0][1], 0u);
  EXPECT_GT(sizes[1][2], 0u);
  EXPECT_GT(sizes[2][0], 0u);
  EXPECT_TRUE(withoutSurname);
}

}  // namespace
