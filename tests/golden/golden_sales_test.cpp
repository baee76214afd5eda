// What the sales lists send the ERP, on the demo data (erp/demo: operator 1, Ana Souza).
#include "golden_server.h"

namespace {

using goldentest::PagedForms;
using SalesGolden = goldentest::GoldenTest;

TEST_F(SalesGolden, PagedLists) {
  LoadDemoData();
  const std::vector<goldentest::GoldenCall> clients = PagedForms("sales", "Cliente", "1");
  ExpectGoldenCalls({clients[0], clients[1]});
  // The whole list reads each client's addresses and contacts: two clients keep its file short.
  Exec("DELETE FROM cliente_categoria_operador WHERE cd_operador = 1 AND cd_cliente NOT IN (100, 101)");
  ExpectGoldenCall(clients[2]);
  for (const char* list : {"Produto", "Grupo_Produto", "Estoque", "Servico", "Pagamento", "StatusCancela",
                           "Tabela_Preco", "Escalonado", "ContratoProduto"}) {
    ExpectGoldenCalls(PagedForms("sales", list, "1"));
  }
}

}  // namespace
