#pragma once
// The order history's entries of the RetornaSelect catalogue.
#include <vector>

#include "queries/named_query.h"

namespace history {

// HISTORICO_PEDIDO_CLIENTE, HISTORICO_PEDIDO_OPERADOR, HISTORICO_PEDIDO_OPERADOR_ITENS,
// HISTORICO_PEDIDO_OPERADOR_ITENS_DEVOLVIDO, HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE and
// IMPOSTO_PEDIDO_COTACAO.
std::vector<queries::NamedQuery> HistoryQueries();

}  // namespace history
