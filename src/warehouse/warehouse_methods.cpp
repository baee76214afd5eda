// The warehouse domain's registration: every method of the warehouse app in one place.
#include "warehouse/warehouse_methods.h"

#include "lists/list_methods.h"
#include "session/methods.h"

namespace warehouse {

// These functions are defined in the upload and serial-move files and are declared only here, so
// the header leaves them out.
void RegisterReceiptUpload(rpc::Registry& registry);
void RegisterShippingUpload(rpc::Registry& registry);
void RegisterInventoryUpload(rpc::Registry& registry);
void RegisterSerialMove(rpc::Registry& registry);

void RegisterWarehouseMethods(rpc::Registry& registry) {
  // Each address stays valid after the call because every list function returns a static object.
  for (const lists::PagedList* list :
       {&EspelhoEntradaList(), &CodigoBarraList(), &CotacaoNewList(), &ProdutosCotacaoNewList(),
        &NrSerieCotacaoNewList(), &InventarioList(), &InventarioBarraList()}) {
    lists::PublishList(registry, *list);
  }
  // A remote wrapper around the lot generator, taking the product code from the call's CodProduto
  // text.
  session::Publish(registry, "F_Gera_Lote", [](session::TServerMethods1& module, rpc::Call& call) {
    return rpc::Result::Text(F_Gera_Lote(module, call.Text("CodProduto")));
  });
  session::Publish(registry, "RetornaQtdProdutoInventario", [](session::TServerMethods1& module, rpc::Call& call) {
    return rpc::Result::Boolean(
        RetornaQtdProdutoInventario(module, call.Text("vCodigoBusca"), call.Text("vNrInventario")));
  });
  session::Publish(registry, "AtualizaProdutoInventario", [](session::TServerMethods1& module, rpc::Call& call) {
    return rpc::Result::Boolean(AtualizaProdutoInventario(module, call.Text("vNreg"), call.Text("vNrInventario"),
                                                          call.Text("vCdProduto"), call.Text("vQuantidade")));
  });
  RegisterReceiptUpload(registry);
  RegisterShippingUpload(registry);
  // The method published here refuses every remote call, because a remote caller cannot hand over
  // a connection.
  RegisterSerialMove(registry);
  RegisterInventoryUpload(registry);
}

}  // namespace warehouse
