// The orders domain: SincronizarPedido, CancelaPedido, the stored totals of a document and the quotation PDF.
#pragma once

#include <string_view>

#include "db/connection.h"
#include "rpc/registry.h"

namespace orders {

void RegisterOrderMethods(rpc::Registry& registry);

// Recomputes the stored totals of a document's header from its lines: vTipo 'C' (quotation), 'V'
// (counter sale) or 'O' (budget); any other type changes nothing. Runs in the caller's transaction and
// lets every error through.
void AtualizaValoresTabelas(db::Connection& connection, std::string_view vTipo, std::string_view vCodigo);

// RoundTo2: two decimals, an exact half to the even neighbour (10.125 -> 10.12, 10.375 -> 10.38).
double RoundTo2(double value);

}  // namespace orders
