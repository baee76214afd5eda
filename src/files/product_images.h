#pragma once
// The product picture list: the newest mobile picture of each product the operator may sell,
// recompressed and sent as Base64 text.
#include <memory>

#include "files/picture_preparation.h"
#include "lists/paged_list.h"

namespace files {

std::shared_ptr<const lists::PagedList> Imagem_ProdutoList(std::shared_ptr<const PictureFolders> folders);

}  // namespace files
