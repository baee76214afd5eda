/*
 * Builds the Base64 text of product pictures. WorkingFolder places the operator's folder under
 * home/Imagem_Mobile, and PrepareWorkingFolder empties and recreates it. PreparePicture maps each
 * ERP path through PathMap, writes a recompressed copy into that folder and encodes the same
 * bytes. StoredPicture sends a mapped JPEG unchanged. PreparePicture writes into the folder that
 * PrepareWorkingFolder returns.
 */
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

// The local file a picture path from the database names, or nothing: a missing file silently, a
// path under no mapped folder with its log line.
std::optional<LocalPath> ExistingPicture(session::TServerMethods1& module, const PathMap& erp,
                                         std::string_view erpSource) {
  std::optional<LocalPath> source = erp.ToLocal(erpSource);
  if (!source) {
    module.P_Gera_Log("Imagem fora das pastas do ERP: " + std::string(erpSource));
    return std::nullopt;
  }
  std::error_code ec;
  // A failed existence check counts as missing, so it is silent too.
  if (!fs::exists(source->path, ec)) return std::nullopt;
  return source;
}
}

LocalPath WorkingFolder(const fs::path& home, std::string_view vCd_Operador) {
  RequirePlainName("Código de operador", vCd_Operador);
  const fs::path root = home / kPictureFolder;
  std::error_code ec;
  // home/Imagem_Mobile is created first, so the root that Inside resolves already exists.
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
    // The path is checked again before deleting, so a folder replaced by a symlink since
    // WorkingFolder is not emptied.
    RequireInside(folder);
    utility::RemoveArquivo(folder.path);
  }
  // The folder is recreated with any missing parents. The error_code left by exists() is
  // overwritten here, so only this call's failure throws.
  fs::create_directories(folder.path, ec);
  if (ec) throw std::runtime_error("Não foi possível criar a pasta " + folder.path.string() + ": " + ec.message());
  return folder;
}

std::string PreparePicture(session::TServerMethods1& module, const PathMap& erp, const LocalPath& workingFolder,
                           std::string_view erpSource) {
  const std::optional<LocalPath> source = ExistingPicture(module, erp, erpSource);
  if (!source) return {};
  try {
    const std::string_view name = LastComponent(erpSource);
    // The last component may still hold characters refused in names, such as ':'. It must be plain
    // to name the copy.
    RequirePlainName("Nome de arquivo", name);
    std::optional<LocalPath> copy = Inside(workingFolder.path, name);
    if (!copy) throw std::runtime_error("cópia fora da pasta de imagens");
    // The copy keeps the working folder's root, the resolved Imagem_Mobile folder, rather than the
    // operator folder itself.
    copy->root = workingFolder.root;
    // One buffer is both written and encoded, so the device gets exactly the bytes of the stored
    // copy.
    const std::string bytes = PreparedCopy(kPictureQuality, *source);
    ReplaceFile(*copy, bytes);
    return text::Base64Encode(bytes);
  } catch (const std::exception& error) {
    module.P_Gera_Log("Erro na imagem: " + std::string(erpSource) + " - " + error.what());
    return {};
  }
}

std::string StoredPicture(session::TServerMethods1& module, const PathMap& erp, std::string_view erpSource) {
  const std::optional<LocalPath> source = ExistingPicture(module, erp, erpSource);
  if (!source) return {};
  // Unlike PreparePicture, every failure from here on propagates to the caller.
  RequireInside(*source);
  std::error_code ec;
  if (!fs::is_regular_file(source->path, ec)) throw std::runtime_error("Não foi possível ler " + source->path.string());
  const std::string bytes = ReadFileBytes(source->path);
  // Every JPEG begins with its start-of-image marker and the next marker's 0xFF.
  if (bytes.size() < 3 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xD8 || static_cast<unsigned char>(bytes[2]) != 0xFF) {
    throw std::runtime_error("JPEG: Not a JPEG file: " + std::string(erpSource));
  }
  return text::Base64Encode(bytes);
}

}  // namespace files
