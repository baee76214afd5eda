// The logistics uploads' image folder and the pictures a call writes.
#include "logistics/upload_pictures.h"

#include "db/query.h"
#include "session/methods.h"
#include "transfer/record.h"

namespace logistics {

// The query is closed before the statement is opened, so a QGeral left open by an earlier
// statement can be reused. Only the first row's VALOR is read: a statement that matches several
// rows answers the first one, and one that matches none answers an empty string.
std::string ParameterValue(db::Query& QGeral, std::string_view statement) {
  QGeral.Close();
  QGeral.Open(statement);
  return QGeral.rowCount() == 0 ? std::string() : QGeral.row(0).Text("VALOR");
}

std::string LogisticsFolder(std::string_view caminhoImagem) {
  // Only one trailing backslash is removed, so a value ending in two backslashes still leaves a
  // doubled separator before "Logistica".
  if (caminhoImagem.ends_with('\\')) caminhoImagem.remove_suffix(1);
  return std::string(caminhoImagem) + "\\Logistica\\";
}

std::string ReadLogisticsFolder(db::Query& QGeral) {
  // When PARAMETRO has no CAMINHO_IMAGEM row, the empty value gives the folder "\Logistica\".
  return LogisticsFolder(ParameterValue(QGeral, "SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'CAMINHO_IMAGEM'"));
}

WrittenPictures::WrittenPictures(uploads::Context& context, const files::PathMap& paths, std::size_t groups)
    : paths_(paths), written_(context, groups) {}

std::string WrittenPictures::Write(std::size_t group, std::string_view folder, std::string_view name,
                                   std::string_view base64) {
  // The local target is resolved before written_.Write is called. Anything ForDeviceName throws
  // therefore leaves nothing listed for this picture.
  const files::LocalPath target = paths_.ForDeviceName(folder, name);
  // The answered path is the ERP-form concatenation, not the mapped local path. The folder must
  // already end with its separator, as LogisticsFolder's does.
  std::string path = std::string(folder) + std::string(name);
  written_.Write(
      path, base64, [&] { return target; }, group);
  return path;
}

void PictureUpload::Prepare(uploads::Context& context) {
  // Prepare must run before QGeral() or Pictures() are used, because both dereference optionals
  // that are empty until here. Calling Prepare again replaces both.
  QGeral_.emplace(context.connection());
  pictures_.emplace(context, paths_, groups_);
}

void PictureUpload::Execute(const std::string& sql, const db::Params& params) {
  QGeral_->Close();
  QGeral_->Execute(sql, params);
}

void PublishUpload(rpc::Registry& registry, std::string_view method, const uploads::Description& description,
                   std::shared_ptr<const files::PathMap> paths, MakeUpload make) {
  // The handler captures description by reference, so description must outlive the registered
  // method. paths is shared, so the map lives as long as the handler.
  uploads::Publish(registry, method,
                   [&description, paths = std::move(paths), make = std::move(make)](session::TServerMethods1& module,
                                                                                    rpc::Call& call) {
                     // Each call builds a fresh upload from make, so no query or picture list
                     // carries over between calls.
                     const std::unique_ptr<uploads::Upload> upload = make(*paths);
                     return rpc::Result::Boolean(uploads::Run(module, call, description, *upload));
                   });
}

}  // namespace logistics
