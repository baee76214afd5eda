#pragma once
// Picture preparation for the lists that send product pictures: the operator's working folder
// beside the server, the recompressed copy of each picture in it, and the copy's Base64 text.
#include <filesystem>
#include <string>
#include <string_view>

#include "files/erp_paths.h"

namespace session {
class TServerMethods1;
}

namespace files {

// What picture lists read their settings from.
struct PictureFolders {
  PathMap erp;                 // the ERP's folders
  std::filesystem::path home;  // the server's home folder (Imagem_Mobile/ lies in it)
};

// The JPEG quality of the copies devices get.
inline constexpr int kPictureQuality = 30;

// home/Imagem_Mobile/<vCd_Operador>. Only a plain operator code names a folder: anything else is
// refused with CallError before any file is touched.
LocalPath WorkingFolder(const std::filesystem::path& home, std::string_view vCd_Operador);

// Once per call: every file in the operator's working folder deleted (RemoveArquivo), then the
// folder created with any missing parent. Errors propagate.
LocalPath PrepareWorkingFolder(const std::filesystem::path& home, std::string_view vCd_Operador);

// One picture: the ERP file at erpSource recompressed into the working folder under its last path
// component, answered as Base64 text. A missing file gives "" silently; a path under no mapped
// folder gives "" with a log line; any other failure gives "" and the line
// "Erro na imagem: <erpSource> - <message>".
std::string PreparePicture(session::TServerMethods1& module, const PathMap& erp, const LocalPath& workingFolder,
                           std::string_view erpSource);

// A stored picture sent as it is (a customer's signature): the JPEG file at erpSource read whole and
// answered as Base64, with no working copy and no recompression. A missing file gives "" silently; a
// path under no mapped folder gives "" with the line "Imagem fora das pastas do ERP: <erpSource>"; a
// file that cannot be read, or is no JPEG, throws (the list that reads it fails).
std::string StoredPicture(session::TServerMethods1& module, const PathMap& erp, std::string_view erpSource);

}  // namespace files
