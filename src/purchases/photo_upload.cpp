// SincronizarFotos: photos a device took, each filed by the type its scanner code begins with into
// the folder the ERP configures for that kind of record and registered in the matching table. A
// photo's own error (its picture, its file name, its statement) is logged and that photo skipped;
// any other error (a lookup, a parameter, a sequence, a folder) rolls the whole call back, and the
// call's files never appear.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/query.h"
#include "db/sql_text.h"
#include "files/staged_files.h"
#include "purchases/purchases_methods.h"
#include "session/methods.h"
#include "transfer/converters.h"
#include "uploads/upload.h"
#include "uploads/written_files.h"
#include "utility/utility_methods.h"

namespace purchases {

namespace {

namespace TFotos = transfer::TFotos;

const uploads::Description& FotosDescription() {
  static const uploads::Description description{"SincronizarFotos", "Criando variáveis para receber logísticas...",
                                                "Lista Fotos não associada!",
                                                transfer::ClassId::TListaFotos};
  return description;
}

enum class Kind { kSupplier, kOperator, kProduct, kClientDocument };

// The photo types, by the first seven characters of the scanner code. LGPDFOR has no lookup nor
// folder of its own and, like any type not listed, is passed over.
struct PhotoType {
  std::string_view type;
  Kind kind;
  std::string_view tipo;         // the supplier attachment's TIPO
  std::string_view description;  // in the log lines
  std::string_view infix;        // the file name: sequence, infix, code, ".jpg"
};

constexpr PhotoType kPhotoTypes[] = {
    {"ENTRADA", Kind::kSupplier, "E", "Entrada", "_ENTRADA_"},
    {"COPAGAR", Kind::kSupplier, "P", "C. Pagar", "_PAGAR_"},
    {"FORNECE", Kind::kSupplier, "F", "Fornecedor", "_FORNECEDOR_"},
    {"COLETA_", Kind::kSupplier, "C", "Coleta", "_FORNECEDOR_"},
    {"SERVTER", Kind::kSupplier, "ST", "Serviço de terceiro", "_SERVTER_"},
    {"OPERADO", Kind::kOperator, "O", "Operador", ""},
    {"PRODUTO", Kind::kProduct, "PR", "Produto", "_Produto_"},
    {"LGPDCLI", Kind::kClientDocument, "LC", "LGPD - Cliente", ""},
};

const PhotoType* FindType(std::string_view type) {
  const auto found = std::find_if(std::begin(kPhotoTypes), std::end(kPhotoTypes),
                                  [type](const PhotoType& candidate) { return candidate.type == type; });
  return found == std::end(kPhotoTypes) ? nullptr : found;
}

constexpr std::string_view kAnexoFornecedor =
    " INSERT INTO DADOS_CADASTRAIS_FORNECEDOR(    CD_DADOS_CADASTRAIS_FORNECEDOR,    CD_FORNECEDOR,    TIPO,    "
    "CHAVE,    CAMINHO,    TIPO_CADASTRO,    DT_CADASTRO,    CD_OPERADOR,    NOME_ANEXO )  VALUES (  ";
constexpr std::string_view kFotoOperador = "UPDATE OPERADOR SET FOTO = ";
constexpr std::string_view kImagemProduto =
    "INSERT INTO IMAGEM_PRODUTO (   NREG,   CD_PRODUTO,   CD_IMAGEM )  VALUES ( ";
constexpr std::string_view kDadosCliente =
    "INSERT INTO DADOS_CADASTRAIS_CLIENTE (   NREG,   CD_CLIENTE,   CAMINHO )  VALUES ( ";
constexpr std::string_view kDocumento =
    "SELECT NREG||' - '||DS_DOCUMENTO DOCUMENTO FROM DOCUMENTO_CADASTRO_CLIENTE WHERE NREG = :COD";

// One photo on its way: what it is, where it goes, what its record holds.
struct Photo {
  const PhotoType& type;
  const transfer::Record& foto;
  std::string code;        // K: the scanner code after the type
  std::string fornecedor;  // supplier types: the record's supplier
  std::string sequence;    // the key the record takes (not for operators)
  std::string folder;      // F, in the ERP's form
  std::string name;        // N
  std::string Path() const { return folder + "\\" + name; }
};

class FotosUpload final : public uploads::Upload {
 public:
  explicit FotosUpload(const files::PathMap& paths) : paths_(paths) {}

  void Prepare(uploads::Context& context) override {
    QFotos_.emplace(context.connection());
    written_.emplace(context);
  }

  uploads::Outcome Work(uploads::Context& context, transfer::List& list) override {
    for (const transfer::Record* item : list.items()) {
      const transfer::Record& foto = uploads::Present(item);
      const std::string& scanner = foto.Get(TFotos::FScanner);
      const PhotoType* type = FindType(std::string_view(scanner).substr(0, 7));
      if (type == nullptr) continue;
      Photo photo{*type, foto, scanner.size() > 7 ? scanner.substr(7) : std::string()};
      if (!Place(context, photo)) continue;
      PInsereAnexo(context, photo);
    }
    return {true, {}};
  }

 private:
  // The folder (created when missing), the sequence and the file name of the photo; false for a
  // supplier photo whose record has no supplier (passed over without a line).
  bool Place(uploads::Context& context, Photo& photo) {
    session::TServerMethods1& module = context.module();
    switch (photo.type.kind) {
      case Kind::kSupplier: {
        photo.fornecedor = RetornaCodigoFornecedor(module.QAux, photo.type.type, photo.code);
        if (photo.fornecedor.empty()) return false;
        const std::string caminho = utility::Checa_Parametro(module, "CAMINHO_DADOS_CLIENTE", false);
        CriaPasta(caminho);
        photo.folder = caminho + "Fornecedor\\" + photo.fornecedor;
        CriaPasta(photo.folder);
        photo.sequence = utility::ProximoCodigo(module, "SEQ_DADOS_CAD_FORNECEDOR");
        std::string code = photo.code;
        std::replace(code.begin(), code.end(), ';', '_');
        photo.name = photo.sequence + std::string(photo.type.infix) + code + ".jpg";
        return true;
      }
      case Kind::kOperator:
        photo.folder = utility::Checa_Parametro(module, "CAMINHO_FOTO_OPERADOR", false);
        CriaPasta(photo.folder);
        photo.name = "Foto_" + photo.foto.Get(TFotos::FCd_Operador) + ".jpg";
        return true;
      case Kind::kProduct:
        photo.folder = utility::Checa_Parametro(module, "CAMINHO_IMAGEM_PRODUTO", false);
        CriaPasta(photo.folder);
        photo.sequence = utility::ProximoCodigo(module, "SEQ_DADOS_CAD_FORNECEDOR");
        photo.name = photo.sequence + std::string(photo.type.infix) + photo.code + ".jpg";
        return true;
      case Kind::kClientDocument: {
        const std::string documento = utility::Checa_Parametro(module, "CODIGO_DOCUMENTO_LGPD", false);
        module.QAux.Close();
        module.QAux.Open(kDocumento, {{"COD", db::Value::Text(documento)}});
        const std::string D = module.QAux.rowCount() == 0 ? std::string() : module.QAux.row(0).Text("DOCUMENTO");
        photo.folder = utility::Checa_Parametro(module, "CAMINHO_DADOS_CLIENTE", false) + photo.code + "\\" + D;
        // A client code that is no plain name is this photo's error, when its file is written.
        if (files::IsPlainName(photo.code)) CriaPasta(photo.folder);
        photo.sequence = utility::ProximoCodigo(module, "SEQ_DADOS_CADASTRAIS_CLIENTE");
        photo.name = "LGPD_" + photo.code + "_" + photo.sequence + ".jpg";
        return true;
      }
    }
    return false;
  }

  // Creates the ERP folder with its missing parents; a folder outside the mapped ERP folders, or
  // one that cannot be created, ends the call.
  void CriaPasta(std::string_view vPastaCria) const {
    const std::optional<files::LocalPath> local = paths_.ToLocal(vPastaCria);
    if (!local) throw std::runtime_error("Pasta fora das pastas do ERP: " + std::string(vPastaCria));
    files::RequireInside(*local);
    std::filesystem::create_directories(local->path);
  }

  // Writes one photo, then its record in a savepoint. An error of either is logged and the photo
  // skipped; a file whose record failed stays in the call, as the ERP has always kept it.
  void PInsereAnexo(uploads::Context& context, const Photo& photo) {
    const std::string P = photo.Path();
    const std::string line = std::string(photo.type.description) + " - " + photo.code + " |Foto: " + P;
    const auto logError = [&](std::string_view message) {
      context.Log("ERRO - Tipo: " + line + " |Erro: " + std::string(message));
    };
    try {
      written_->Write(P, photo.foto.Get(TFotos::FFoto), [&] { return Target(photo); });
    } catch (const std::exception& e) {
      logError(e.what());
      return;
    }
    const std::string statement = Statement(photo);
    context.Record(
        [&] {
          QFotos_->Close();
          QFotos_->Execute(statement);
          context.Log("Gravando Tipo: " + line);
        },
        [&](const db::Error& e) { logError(e.what()); });
  }

  // Where the photo's file goes on this machine: the codes a device sent that name the file or its
  // folder must be plain names, and the path must map inside its ERP folder.
  files::LocalPath Target(const Photo& photo) const {
    switch (photo.type.kind) {
      case Kind::kSupplier:
        files::RequirePlainName("Código", photo.code);
        break;
      case Kind::kOperator:
        files::RequirePlainName("Código de operador", photo.foto.Get(TFotos::FCd_Operador));
        break;
      case Kind::kProduct:
        files::RequirePlainName("Código de produto", photo.code);
        break;
      case Kind::kClientDocument:
        files::RequirePlainName("Código de cliente", photo.code);
        break;
    }
    return paths_.ForDeviceName(photo.folder, photo.name);
  }

  static std::string Statement(const Photo& photo) {
    const std::string P = photo.Path();
    const std::string& operador = photo.foto.Get(TFotos::FCd_Operador);
    switch (photo.type.kind) {
      case Kind::kSupplier: {
        const std::string chave =
            photo.type.type == "SERVTER" ? photo.code.substr(0, photo.code.find(';')) : photo.code;
        const std::string& nomeArquivo = photo.foto.Get(TFotos::FNome_Arquivo);
        return std::string(kAnexoFornecedor) + db::QuotedStr(photo.sequence) + ", " + db::QuotedStr(photo.fornecedor) +
               ", " + db::QuotedStr(photo.type.tipo) + ", " + db::QuotedStr(chave) + ", " + db::QuotedStr(P) + ", " +
               " 'A', " + " SYSDATE, " + db::QuotedStr(operador) + ", " +
               db::QuotedStr(nomeArquivo.empty() ? photo.name : nomeArquivo) + ")";
      }
      case Kind::kOperator:
        return std::string(kFotoOperador) + db::QuotedStr(photo.name) +
               " WHERE CD_OPERADOR = " + db::QuotedStr(operador);
      case Kind::kProduct:
        return std::string(kImagemProduto) + db::QuotedStr(photo.sequence) + ", " + db::QuotedStr(photo.code) + ", " +
               db::QuotedStr(P) + ")";
      case Kind::kClientDocument:
        return std::string(kDadosCliente) + db::QuotedStr(photo.sequence) + ", " + db::QuotedStr(photo.code) + ", " +
               db::QuotedStr(P) + ")";
    }
    return {};
  }

  const files::PathMap& paths_;
  std::optional<db::Query> QFotos_;
  std::optional<uploads::WrittenFiles> written_;  // named before the error line of a call that fails
};

}  // namespace

void RegisterPhotoUpload(rpc::Registry& registry, std::shared_ptr<const files::PathMap> paths) {
  uploads::Publish(registry, "SincronizarFotos",
                   [paths = std::move(paths)](session::TServerMethods1& module, rpc::Call& call) {
                     FotosUpload upload(*paths);
                     return rpc::Result::Boolean(uploads::Run(module, call, FotosDescription(), upload));
                   });
}

}  // namespace purchases
