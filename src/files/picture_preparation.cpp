#include "files/picture_preparation.h"

#include <exception>

#include "files/pictures.h"
#include "files/staged_files.h"
#include "session/server_methods.h"
#include "text/base64.h"
#include "utility/utility_methods.h"

namespace fs = std::filesystem;

namespace files {

namespace {
constexpr std::string_view kPictureFolder = "Imagem_Mobile";
}

LocalPath WorkingFolder(const fs::path& home, std::string_view vCd_Operador) {
  RequirePlainName("Código de operador", vCd_Operador);
  const fs::path root = home / kPictureFolder;
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) throw std::runtime_error("Não foi possível criar a pasta " + root.string() + ": " + ec.message());
  std::optional<LocalPath> folder = Inside(root, vCd_Operador);
  if (!folder) throw std::runtime_error("Pasta de imagens fora de " + root.string() + ": " + std::string(vCd_Operador));
  return std::move(*folder);
}

LocalPath PrepareWorkingFolder(const fs::path& home, std::string_view vCd_Operador) {
  LocalPath folder = WorkingFolder(home, vCd_Operador);
  std::error_code ec;
  if (fs::exists(folder.path, ec)) {
    RequireInside(folder);
    utility::RemoveArquivo(folder.path);
  }
  fs::create_directories(folder.path, ec);
  if (ec) throw std::runtime_error("Não foi possível criar a pasta " + folder.path.string() + ": " + ec.message());
  return folder;
}

std::string PreparePicture(session::TServerMethods1& module, const PathMap& erp, const LocalPath& workingFolder,
                           std::string_view erpSource) {
  const std::optional<LocalPath> source = erp.ToLocal(erpSource);
  if (!source) {
    module.P_Gera_Log("Imagem fora das pastas do ERP: " + std::string(erpSource));
    return {};
  }
  std::error_code ec;
  if (!fs::exists(source->path, ec)) return {};
  try {
    const std::string_view name = LastComponent(erpSource);
    RequirePlainName("Nome de arquivo", name);
    std::optional<LocalPath> copy = Inside(workingFolder.path, name);
    if (!copy) throw std::runtime_error("cópia fora da pasta de imagens");
    copy->root = workingFolder.root;
    const std::string bytes = PreparedCopy(kPictureQuality, *source);
    ReplaceFile(*copy, bytes);
    return text::Base64Encode(bytes);
  } catch (const std::exception& error) {
    module.P_Gera_Log("Erro na imagem: " + std::string(erpSource) + " - " + error.what());
    return {};
  }
}

}  // namespace files
