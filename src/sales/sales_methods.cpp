// Publishes the sales lists.
#include "sales/sales_methods.h"

#include "lists/list_methods.h"

namespace sales {

// Publishes the ten lists in turn. Each accessor builds its description on its first call, here.
void RegisterSalesMethods(rpc::Registry& registry) {
  for (const lists::PagedList* list :
       {&ClienteList(), &ProdutoList(), &Grupo_ProdutoList(), &EstoqueList(), &ServicoList(), &PagamentoList(),
        &StatusCancelaList(), &Tabela_PrecoList(), &EscalonadoList(), &ContratoProdutoList()}) {
    lists::PublishList(registry, *list);
  }
}

}  // namespace sales
