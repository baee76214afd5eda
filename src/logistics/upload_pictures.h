#pragma once
// What the logistics uploads share: the image folder built from CAMINHO_IMAGEM, and the pictures a
// call writes, named in the log before the error line when the call fails.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "files/erp_paths.h"
#include "uploads/upload.h"
#include "uploads/written_files.h"

namespace rpc {
class Registry;
}  // namespace rpc

namespace logistics {

// The VALOR of one ERP parameter read with the statement on QGeral; empty when there is no row.
std::string ParameterValue(db::Query& QGeral, std::string_view statement);

// The pictures' folder in the ERP's form: CAMINHO_IMAGEM without one trailing backslash, then
// "\Logistica\" (C:\ERP\Imagens and C:\ERP\Imagens\ both give C:\ERP\Imagens\Logistica\).
std::string LogisticsFolder(std::string_view caminhoImagem);
// The same, with CAMINHO_IMAGEM read on QGeral.
std::string ReadLogisticsFolder(db::Query& QGeral);

using uploads::Present;

// The pictures one call writes, in groups (signatures, photos), as the ERP names them. They go
// through the call's staged files, so they appear only when the call commits; when it fails, each
// name is logged "Deletando arquivo : <path>", group after group, before the error line
// (uploads::WrittenFiles).
class WrittenPictures {
 public:
  WrittenPictures(uploads::Context& context, const files::PathMap& paths, std::size_t groups);
  WrittenPictures(const WrittenPictures&) = delete;
  WrittenPictures& operator=(const WrittenPictures&) = delete;

  // Writes the Base64 picture as <folder><name> and answers that path. A name that is not plain is
  // refused before anything is listed; a picture that cannot be decoded or written is listed all the
  // same, as the call had meant to write it.
  std::string Write(std::size_t group, std::string_view folder, std::string_view name, std::string_view base64);

 private:
  const files::PathMap& paths_;
  uploads::WrittenFiles written_;
};

// What every logistics upload works with: QGeral, the query on the session's connection every
// statement runs on, and the pictures the call writes, in `groups` groups.
class PictureUpload : public uploads::Upload {
 public:
  PictureUpload(const files::PathMap& paths, std::size_t groups) : paths_(paths), groups_(groups) {}
  void Prepare(uploads::Context& context) override;

 protected:
  db::Query& QGeral() { return *QGeral_; }
  WrittenPictures& Pictures() { return *pictures_; }
  // QGeral closed, then the statement executed on it.
  void Execute(const std::string& sql, const db::Params& params = {});

 private:
  const files::PathMap& paths_;
  std::size_t groups_;
  std::optional<db::Query> QGeral_;
  std::optional<WrittenPictures> pictures_;
};

// Publishes an upload method whose body runs a fresh upload on the frame, reading the list from the
// JSON argument; the uploads write their pictures into the mapped ERP folders.
using MakeUpload = std::function<std::unique_ptr<uploads::Upload>(const files::PathMap& paths)>;
void PublishUpload(rpc::Registry& registry, std::string_view method, const uploads::Description& description,
                   std::shared_ptr<const files::PathMap> paths, MakeUpload make);

}  // namespace logistics
