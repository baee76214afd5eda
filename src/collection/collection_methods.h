#pragma once
// The waste-collection domain: what a crew's device downloads (the collections still to be checked,
// their residue and recyclable items, the products of collection and per client, the note grades
// and classification types) and sends back (the check: item statuses, classifications, remarks and
// photos filed per collection under the ERP's product-image folder).
#include "files/erp_paths.h"
#include "lists/paged_list.h"

namespace rpc {
class Registry;
}  // namespace rpc

namespace collection {

const lists::PagedList& ColetaList();
const lists::PagedList& ColetaNotaList();
const lists::PagedList& ColetaTipoList();
const lists::PagedList& ColetaProdutoList();
const lists::PagedList& ColetaProdutoClienteList();
const lists::PagedList& ItemColetaResiduoList();
const lists::PagedList& ItemColetaRecicladoList();

// Registers the seven list pairs and SincronizarColeta; the settings map the ERP's image folder,
// where the upload writes its photos.
void RegisterCollectionMethods(rpc::Registry& registry, const files::FileSettings& settings);

}  // namespace collection
