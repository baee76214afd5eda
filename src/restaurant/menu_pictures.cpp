// The menu's pictures: the groups released for the restaurant with their pictures, and the product
// pictures of the operator's main stock places. Both prepare their copies in the operator's working
// folder, the one the product picture list uses, so each list empties the other's copies.
#include <utility>

#include "db/query.h"
#include "files/product_images.h"
#include "restaurant/restaurant_methods.h"
#include "transfer/schema.h"

namespace restaurant {

std::shared_ptr<const lists::PagedList> Grupo_RestauranteList(std::shared_ptr<const files::PictureFolders> folders) {
  using namespace transfer::TGrupo_Produto;
  return std::make_shared<const lists::PagedList>(lists::PagedList{
      .listClass = transfer::TListaGrupo_Produto::Class,
      .name = "Grupo_Restaurante",
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT CD_GRUPO, ", "        DS_GRUPO, ",
               "        CAMINHO_IMAGEM ", "   FROM GRUPO C ", "  WHERE C.AO_MOBILE_RESTAURANTE = 'S' ",
               "  AND C.AO_ATIVO = 'S' ", " ORDER BY C.DS_GRUPO", " ) X "},
      .keyFilter = lists::KeyFilter("DS_GRUPO"),
      .fields = {{"CD_GRUPO", FCd_Grupo}, {"DS_GRUPO", FNo_Grupo}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber grupo. Total: ",
              .rowPrefix = "Obtendo grupo: ",
              .nameColumn = "DS_GRUPO",
              .closing = "Atualização de grupo - Processo Finalizado."},
      // In the count form too: the folder is emptied and made again whenever there are groups.
      .beforeRows =
          [folders](session::TServerMethods1&, const lists::ListArgs& args) {
            files::PrepareWorkingFolder(folders->home, args.text("vCd_Operador"));
          },
      // A group without a picture path gets no picture and no line about one.
      .perRow =
          [folders](lists::RowContext& row) {
            const std::string caminho = row.query.row(row.row).Text("CAMINHO_IMAGEM");
            if (caminho.empty()) return;
            const files::LocalPath working = files::WorkingFolder(folders->home, row.args.text("vCd_Operador"));
            row.element.Set(FImagem, files::PreparePicture(row.module, folders->erp, working, caminho));
          },
  });
}

std::shared_ptr<const lists::PagedList> ImagemProduto_RestauranteList(
    std::shared_ptr<const files::PictureFolders> folders) {
  return files::ProductPictureList(
      std::move(folders), "ImagemProduto_Restaurante",
      {"      FROM PRODUTO          P, ", "           PRODUTO_ESTOQUE  E, ", "           OPERADOR_ESTOQUE O ",
       "     WHERE P.CD_PRODUTO      = E.CD_PRODUTO ", "       AND E.CD_ESTOQUE      = O.CD_ESTOQUE ",
       "       AND O.CD_OPERADOR     = ", lists::Quoted("vCd_Operador"), "       AND P.ATIVO           = 'S' ",
       "       AND P.AO_ENVIA_MOBILE = 'S' ", "       AND O.AO_PRINCIPAL    = 'S' ",
       "       ORDER BY P.CD_PRODUTO) X "});
}

}  // namespace restaurant
