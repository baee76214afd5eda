#pragma once
// The sales lists a device downloads to draw up orders offline, each a paged list description
// published as GetListaX with its wrapper GetJSONListaX.
#include "lists/paged_list.h"

namespace rpc {
class Registry;
}  // namespace rpc

namespace sales {

const lists::PagedList& ClienteList();
const lists::PagedList& ProdutoList();
const lists::PagedList& Grupo_ProdutoList();
const lists::PagedList& EstoqueList();
const lists::PagedList& ServicoList();
const lists::PagedList& PagamentoList();
const lists::PagedList& StatusCancelaList();
const lists::PagedList& Tabela_PrecoList();
const lists::PagedList& EscalonadoList();
const lists::PagedList& ContratoProdutoList();

// Registers the ten list pairs above.
void RegisterSalesMethods(rpc::Registry& registry);

}  // namespace sales
