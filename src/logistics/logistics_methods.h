#pragma once
// The logistics domain: what a carrier's delivery app downloads (carriers, vehicles, deliveries with
// their items and volumes, the deliveries' clients and suppliers) and sends back (deliveries worked
// on, absences, odometer readings), and the designation of a delivery to a carrier by a scanned key.
#include <string>
#include <string_view>

#include "files/erp_paths.h"
#include "lists/paged_list.h"

namespace rpc {
class Registry;
}  // namespace rpc

namespace session {
class TServerMethods1;
}  // namespace session

namespace logistics {

const lists::PagedList& TransportadoraList();
const lists::PagedList& VeiculoTransportadoraList();
const lists::PagedList& ClienteLogisticaList();
const lists::PagedList& FornecedorLogisticaList();
const lists::PagedList& LogisticaList();

// The statement that reads the items of one delivery, by the kind of its source document.
std::string RetornaSQLItensLogistica(std::string_view vCdLogistica, std::string_view vTipoVenda,
                                     std::string_view vNrVenda);

// Designates the pending delivery that the key names to the carrier; the result text begins with
// "0" (designated) or "1" (nothing found). A key whose characters 3 and 4 are no integer throws.
std::string DesignaLogisticaTransportadora(session::TServerMethods1& module, std::string_view vCdTransportadora,
                                           std::string_view vChave);

// Registers the five list pairs, RetornaSQLItensLogistica, the three uploads and the designation;
// the settings map the ERP's image folder, where the uploads write their photos.
void RegisterLogisticsMethods(rpc::Registry& registry, const files::FileSettings& settings);

}  // namespace logistics
