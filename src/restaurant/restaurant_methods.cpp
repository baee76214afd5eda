// The restaurant domain's registration: every method of the waiter's app in one place.
#include "restaurant/restaurant_methods.h"

#include "lists/list_methods.h"
#include "restaurant/restaurant_upload.h"
#include "session/methods.h"

namespace restaurant {

void RegisterRestaurantMethods(rpc::Registry& registry, const std::filesystem::path& home,
                               const files::FileSettings& settings) {
  // The five fixed lists are function statics, so publishing their addresses leaves no dangling
  // reference.
  for (const lists::PagedList* list :
       {&MesaList(), &ComandaList(), &ProdutoComplementoList(), &Produto_RestauranteList(), &Produto_SemanaList()}) {
    lists::PublishList(registry, *list);
  }
  // One folder set, shared by both picture lists, so both work in the same home and the same map
  // of the ERP's folders; each list's callbacks keep it alive.
  auto folders =
      std::make_shared<const files::PictureFolders>(files::PictureFolders{files::PathMap(settings.folders), home});
  lists::PublishList(registry, Grupo_RestauranteList(folders));
  lists::PublishList(registry, ImagemProduto_RestauranteList(folders));
  RegisterLaunchUploads(registry);
  RegisterClosingUpload(registry);
  // Empty text means the launch or link may go on; other text is the reason it may not.
  session::Publish(registry, "VerificaStatusComandaMesa", [](session::TServerMethods1& module, rpc::Call& call) {
    return rpc::Result::Text(
        VerificaStatusComandaMesa(module, call.Text("vTipoMov"), call.Text("vTipo"), call.Text("vCodigo")));
  });
  session::Publish(registry, "SolicitaFechamentoRestaurante", [](session::TServerMethods1& module, rpc::Call& call) {
    return rpc::Result::Boolean(
        SolicitaFechamentoRestaurante(module, call.Text("vCdOperador"), call.Text("vMensagem")));
  });
}

}  // namespace restaurant
