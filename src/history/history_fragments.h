#pragma once
// The statement runs the order history shares between its lists (GetListaHistorico_Pedido,
// GetListaHistorico_Itens) and its named queries (HISTORICO_PEDIDO_*): each run written once, with
// the names of the values it splices given by the caller (a list's arguments and row columns, a
// named query's arguments).
#include <string_view>
#include <vector>

#include "lists/fragment.h"

namespace history {

// The ERP parameter that sends a document's invoiced items through the delivery module.
inline constexpr std::string_view kIntegrationParameter = "AO_UTILIZA_INTEGRACAO_TALMO";

// From " FROM (SELECT ROWNUM LINHA_SYNC, X.* ..." to " ) X ": the latest counter sales, budgets and
// open quotations of each client of the operator `operador` (of client `cliente` only, when that
// value is not empty), at most five of each kind per client, numbered LINHA_SYNC.
std::vector<lists::Fragment> RecentDocuments(std::string_view operador, std::string_view cliente);

// The items of one document with their returned quantities, by the first letter of `kind` ('V'
// counter sale, 'O' budget, 'C' quotation): when the invoice number `invoice` (an integer text) is
// above 0, the items of the delivery that carries it (parameter AO_UTILIZA_INTEGRACAO_TALMO "S") or
// of the invoice, then the document's returns; otherwise the document's own items. `noBody` stands
// where a kind has no statement of its own (invoiced with the parameter "S" and not 'V' or 'O'; not
// invoiced and not 'O', 'C' or 'V').
std::vector<lists::Fragment> DocumentItems(std::string_view kind, std::string_view code, std::string_view invoice,
                                           const std::vector<lists::Fragment>& noBody);

// The delivery state of a budget's products (code and sequence) or a counter sale's products: the
// quantity still to deliver, the returned quantity and the unit value, with the components of
// composed products; only products with something to deliver or returned, by product code.
std::vector<lists::Fragment> BudgetDeliveries(std::string_view code, std::string_view sequence);
std::vector<lists::Fragment> CounterSaleDeliveries(std::string_view code);

}  // namespace history
