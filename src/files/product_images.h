#pragma once
// The product picture list: the newest mobile picture of each product the operator may sell,
// recompressed and sent as Base64 text.
#include <memory>
#include <string_view>
#include <vector>

#include "files/picture_preparation.h"
#include "lists/paged_list.h"

namespace files {

// A product picture list: each product of `products` (the statement's fragments after the picture
// column, from its FROM up to the inner statement's " ) X ", order included) with its newest mobile
// picture, numbered as LINHA; the row head " SELECT LINHA, CD_PRODUTO, IMAGEM ",
// the key filter on IMAGEM, FCd_Produto, FLinha and the prepared picture in FImagem, the count in
// FQtd_Imagem, the picture lists' log lines, and the operator's working folder emptied once per call.
// `name` publishes the pair under another name than TListaImagem_Produto's (empty: that class's).
std::shared_ptr<const lists::PagedList> ProductPictureList(std::shared_ptr<const PictureFolders> folders,
                                                           std::string_view name,
                                                           std::vector<lists::Fragment> products);

// GetListaImagem_Produto: the products of the operator's mobile groups in the operator's stock.
std::shared_ptr<const lists::PagedList> Imagem_ProdutoList(std::shared_ptr<const PictureFolders> folders);

}  // namespace files
