// The product picture list: the statement in its fragments, the fields, the log texts, and the
// picture prepared for each row.
#include "files/product_images.h"

#include <utility>

#include "db/query.h"
#include "files/file_methods.h"
#include "lists/list_methods.h"
#include "transfer/schema.h"

namespace files {

// Builds the list's statement from a fixed picture subquery plus the caller's fragments. The body
// opens the ROWNUM select and the product select, and adds IMAGEM as the CD_IMAGEM of the
// product's picture with the highest NREG among those flagged AO_EXCLUIDA 'N', TAMANHO_IMG 'N' and
// AO_MOBILE 'S'. `products` then supplies the product select's FROM and WHERE and closes it with "
// ) X ". The key filter closes the ROWNUM select as Z. It sits in the same select as ROWNUM, so
// LINHA numbers only the products that have such a picture.
std::shared_ptr<const lists::PagedList> ProductPictureList(std::shared_ptr<const PictureFolders> folders,
                                                           std::string_view name,
                                                           std::vector<lists::Fragment> products) {
  using namespace transfer::TImagem_Produto;
  // Each product's newest picture among those not deleted, of standard size and released for mobile.
  std::vector<lists::Fragment> body{
      " FROM (SELECT ROWNUM LINHA, X.CD_PRODUTO, X.IMAGEM ",
      "         FROM (SELECT P.CD_PRODUTO, ",
      "                     (SELECT IMG.CD_IMAGEM FOTO ",
      "                        FROM IMAGEM_PRODUTO IMG ",
      "                       WHERE IMG.AO_EXCLUIDA = 'N' ",
      "                         AND IMG.TAMANHO_IMG = 'N' ",
      "                         AND IMG.AO_MOBILE = 'S' ",
      "                         AND IMG.CD_PRODUTO = P.CD_PRODUTO ",
      "                         AND IMG.NREG = (SELECT MAX(II.NREG) ",
      "                                         FROM   IMAGEM_PRODUTO II ",
      "                                         WHERE  IMG.CD_PRODUTO   = II.CD_PRODUTO ",
      "                                         AND    IMG.AO_EXCLUIDA  = II.AO_EXCLUIDA ",
      "                                         AND    IMG.TAMANHO_IMG  = II.TAMANHO_IMG ",
      "                                         AND    IMG.AO_MOBILE    = II.AO_MOBILE ",
      "                                         ) ",
      "                         ) IMAGEM "};
  // `products` is taken by value, so its fragments are moved, not copied. They must end with the "
  // ) X " that the key filter's X.IMAGEM refers to.
  for (lists::Fragment& fragment : products) body.push_back(std::move(fragment));
  // Both closures below capture `folders` by value, so the shared folders stay alive for as long
  // as the list does.
  return std::make_shared<const lists::PagedList>(lists::PagedList{
      .listClass = transfer::TListaImagem_Produto::Class,
      .name = name,
      .rowHead = " SELECT LINHA, CD_PRODUTO, IMAGEM ",
      .body = std::move(body),
      .keyFilter = "       WHERE X.IMAGEM IS NOT NULL) Z ",
      .fields = {{"CD_PRODUTO", FCd_Produto}, {"LINHA", FLinha}},
      .countField = FQtd_Imagem,
      .log = {.countPrefix = "Preparando para receber imagens. Total: ",
              .rowLine =
                  [](const db::Query& query, std::size_t row) {
                    // Row texts come from the main query, so the log shows the picture code, not
                    // the prepared picture. LINHA 3, IMAGEM 125 and CD_PRODUTO 77 give "3 -
                    // Obtendo imagem: 125 do produto: 77".
                    const db::Row r = query.row(row);
                    return r.Text("LINHA") + " - Obtendo imagem: " + r.Text("IMAGEM") +
                           " do produto: " + r.Text("CD_PRODUTO");
                  },
              .closing = "Atualização de imagens de produto - Processo Finalizado."},
      .beforeRows =
          [folders](session::TServerMethods1&, const lists::ListArgs& args) {
            // Runs once per call, before any row, so every row of the call writes into the same
            // prepared folder of operator vCd_Operador.
            PrepareWorkingFolder(folders->home, args.text("vCd_Operador"));
          },
      .perRow =
          [folders](lists::RowContext& row) {
            // Recomputed for each row from the same home and operator argument, so it names the
            // folder that beforeRows prepared.
            const LocalPath working = WorkingFolder(folders->home, row.args.text("vCd_Operador"));
            // IMAGEM holds only the picture's code; PreparePicture turns it into the text stored
            // in FImagem, using the module, the ERP folders and the working folder.
            row.element.Set(FImagem,
                            PreparePicture(row.module, folders->erp, working, row.query.row(row.row).Text("IMAGEM")));
          },
  });
}

// Passes an empty name, so the list is published under TListaImagem_Produto's own name.
std::shared_ptr<const lists::PagedList> Imagem_ProdutoList(std::shared_ptr<const PictureFolders> folders) {
  // Keeps products in a mobile group of operator vCd_Operador (spliced after "M.CD_OPERADOR = ")
  // that have a PRODUTO_ESTOQUE row in that operator's stock, have a GRUPO row, and are flagged
  // AO_ENVIA_MOBILE 'S' and ATIVO 'S'.
  return ProductPictureList(
      std::move(folders), {},
      {"                FROM PRODUTO         P, ", "                     GRUPO_MOBILE    M, ",
       "                     PRODUTO_ESTOQUE E, ", "                     OPERADOR        O, ",
       "                     GRUPO           G ", "               WHERE P.CD_GRUPO = M.CD_GRUPO ",
       "                 AND M.CD_OPERADOR = ", lists::Quoted("vCd_Operador"),
       "                 AND E.CD_ESTOQUE = O.CD_ESTOQUE ", "                 AND E.CD_PRODUTO = P.CD_PRODUTO ",
       "                 AND M.CD_OPERADOR = O.CD_OPERADOR ", "                 AND M.CD_GRUPO = G.CD_GRUPO ",
       "                 AND P.AO_ENVIA_MOBILE = 'S' ", "                 AND P.ATIVO = 'S' ",
       "                 ) X "});
}

// Registers the product picture list with the given registry.
void RegisterFileMethods(rpc::Registry& registry, const std::filesystem::path& home, const FileSettings& settings) {
  // The folder mapping from the settings and the home folder are built once here and shared by
  // every call of the published list.
  auto folders = std::make_shared<const PictureFolders>(PictureFolders{PathMap(settings.folders), home});
  lists::PublishList(registry, Imagem_ProdutoList(folders));
}

}  // namespace files
