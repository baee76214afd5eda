#pragma once
// The methods of the files module: the product picture list pair.
#include <filesystem>

#include "files/erp_paths.h"
#include "rpc/registry.h"

namespace files {

// Publishes GetListaImagem_Produto / GetJSONListaImagem_Produto. home holds Imagem_Mobile/; the
// settings map the ERP's folders.
void RegisterFileMethods(rpc::Registry& registry, const std::filesystem::path& home, const FileSettings& settings);

}  // namespace files
