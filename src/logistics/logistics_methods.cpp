// The logistics domain's registration: every method of the delivery app in one place.
#include "logistics/logistics_methods.h"

#include <memory>

#include "lists/list_methods.h"
#include "session/methods.h"

namespace logistics {

// Declared here rather than in the header, so only this file calls them.
void RegisterDeliveryUpload(rpc::Registry& registry, std::shared_ptr<const files::PathMap> paths);
void RegisterAbsenceUpload(rpc::Registry& registry, std::shared_ptr<const files::PathMap> paths);
void RegisterOdometerUpload(rpc::Registry& registry, std::shared_ptr<const files::PathMap> paths);

void RegisterLogisticsMethods(rpc::Registry& registry, const files::FileSettings& settings) {
  // The five lists are published in this order, each through lists::PublishList.
  for (const lists::PagedList* list : {&TransportadoraList(), &VeiculoTransportadoraList(), &ClienteLogisticaList(),
                                       &FornecedorLogisticaList(), &LogisticaList()}) {
    lists::PublishList(registry, *list);
  }
  // PublishPure's handler gets only the call. Publish's handler also gets the session module,
  // whose connection the designation uses.
  session::PublishPure(registry, "RetornaSQLItensLogistica", [](rpc::Call& call) {
    return rpc::Result::Text(
        RetornaSQLItensLogistica(call.Text("vCdLogistica"), call.Text("vTipoVenda"), call.Text("vNrVenda")));
  });
  session::Publish(registry, "DesignaLogisticaTransportadora", [](session::TServerMethods1& module, rpc::Call& call) {
    return rpc::Result::Text(
        DesignaLogisticaTransportadora(module, call.Text("vCdTransportadora"), call.Text("vChave")));
  });
  // One path map is copied from settings.folders and shared by all three uploads, which keep it
  // through their shared pointers.
  const auto paths = std::make_shared<const files::PathMap>(settings.folders);
  RegisterDeliveryUpload(registry, paths);
  RegisterAbsenceUpload(registry, paths);
  RegisterOdometerUpload(registry, paths);
}

}  // namespace logistics
