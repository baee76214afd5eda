#pragma once
// The order history: the history list with the products of each document, the delivery state of the
// documents of the last page (GetListaHistorico_Pedido, GetListaHistorico_Itens and their JSON
// wrappers), and the history named queries of RetornaSelect.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lists/list_args.h"
#include "lists/paged_list.h"

namespace rpc {
class Registry;
}  // namespace rpc

namespace history {

// The session table CDSPedidos: the documents the last history list returned, in the order it
// recorded them (one row per TIPO, CODIGO and SEQUENCIA), kept in the session's state.
struct CDSPedidos {
  struct Row {
    std::string TIPO;
    std::int64_t CODIGO = 0;
    std::int64_t SEQUENCIA = 0;
    std::int64_t CD_CLIENTE = 0;
  };
  std::vector<Row> rows;
};

// The history list's description (the frame runs it after the call's preparation, see
// GetListaHistorico_Pedido).
const lists::PagedList& Historico_PedidoList();

// "#,##0.00" with Brazilian separators: 1234.5 -> "1.234,50", -0.005 -> "-0,01".
std::string MoneyText(double value);

// Publishes the two list pairs and adds the history named queries to the RetornaSelect catalogue.
void RegisterHistoryMethods(rpc::Registry& registry);

}  // namespace history
