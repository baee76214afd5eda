// The service-order domain's registration: every method of the technician's app in one place.
#include "serviceorders/serviceorders_methods.h"

#include <memory>

#include "lists/list_methods.h"

namespace serviceorders {

// Declared here because the shared header does not declare it.
std::unique_ptr<transfer::List> GetListaOrdemServico(session::TServerMethods1& module, const lists::ListArgs& args,
                                                     const files::PathMap& paths);
void RegisterApropriacaoUpload(rpc::Registry& registry, std::shared_ptr<const files::PathMap> paths,
                               std::filesystem::path home);

void RegisterServiceOrderMethods(rpc::Registry& registry, const files::FileSettings& settings,
                                 const std::filesystem::path& home) {
  // One PathMap is shared by the list method and the upload. Each registered lambda holds its own
  // shared_ptr, which keeps the map alive.
  const auto paths = std::make_shared<const files::PathMap>(settings.folders);
  // The lambda captures the shared_ptr by value and hands the map on to the list by reference.
  lists::PublishListPair(registry, transfer::TListaOrdemServico::Class,
                         [paths](session::TServerMethods1& module, const lists::ListArgs& args) {
                           return GetListaOrdemServico(module, args, *paths);
                         });
  // The operator list has no per-row work, so the static list is published as it stands.
  lists::PublishList(registry, OperadorTecnicaList());
  RegisterApropriacaoUpload(registry, paths, home);
}

}  // namespace serviceorders
