#pragma once
// The restaurant domain: what the waiter's app downloads (the tables, the open bills, the menu with
// its groups, products, pictures, complements and week days) and sends back (launches on a table or
// bill, the link of a bill to a client, closing requests), the status check before a launch or a
// link, and the closing notice.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "files/erp_paths.h"
#include "files/picture_preparation.h"
#include "lists/paged_list.h"

namespace rpc {
class Registry;
}  // namespace rpc

namespace session {
class TServerMethods1;
}  // namespace session

namespace restaurant {

// The active tables by description; the open bills by number; every complement by product and
// description.
const lists::PagedList& MesaList();
const lists::PagedList& ComandaList();
const lists::PagedList& ProdutoComplementoList();

// The menu: the products in the operator's main stock places (one element per stock row) and the
// week days of the active mobile products.
const lists::PagedList& Produto_RestauranteList();
const lists::PagedList& Produto_SemanaList();

// The menu's pictures, prepared in the operator's working folder (the one of the product pictures):
// the groups released for the restaurant with the picture of CAMINHO_IMAGEM, and the newest picture
// of each product in the operator's main stock places.
std::shared_ptr<const lists::PagedList> Grupo_RestauranteList(std::shared_ptr<const files::PictureFolders> folders);
std::shared_ptr<const lists::PagedList> ImagemProduto_RestauranteList(
    std::shared_ptr<const files::PictureFolders> folders);

// Whether a launch ("LANCAMENTO") or a client link ("VINCULO") may go on for the bill ("C", "A") or
// table ("M") of that code: empty when it may, otherwise the reason. Database errors propagate.
std::string VerificaStatusComandaMesa(session::TServerMethods1& module, std::string_view vTipoMov,
                                      std::string_view vTipo, std::string_view vCodigo);

// Sends the closing notice through the ERP's notice procedure; false on any error (not logged).
bool SolicitaFechamentoRestaurante(session::TServerMethods1& module, std::string_view vCdOperador,
                                   std::string_view vMensagem);

// Registers the seven list pairs, the three uploads, the status check and the closing notice. home
// holds Imagem_Mobile/; the settings map the ERP's folders.
void RegisterRestaurantMethods(rpc::Registry& registry, const std::filesystem::path& home,
                               const files::FileSettings& settings);

}  // namespace restaurant
