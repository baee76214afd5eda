// The collection domain's registration: every method of the crew's app in one place.
#include "collection/collection_methods.h"

#include <memory>

#include "lists/list_methods.h"

namespace collection {

void RegisterCollectionUpload(rpc::Registry& registry, std::shared_ptr<const files::PathMap> paths);

void RegisterCollectionMethods(rpc::Registry& registry, const files::FileSettings& settings) {
  for (const lists::PagedList* list :
       {&ColetaList(), &ColetaNotaList(), &ColetaTipoList(), &ColetaProdutoList(), &ColetaProdutoClienteList(),
        &ItemColetaResiduoList(), &ItemColetaRecicladoList()}) {
    lists::PublishList(registry, *list);
  }
  RegisterCollectionUpload(registry, std::make_shared<const files::PathMap>(settings.folders));
}

}  // namespace collection
