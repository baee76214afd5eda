// SincronizarColeta: the check of collections a crew sends back, in one transaction per call: the
// invoice-weight confirmation (recyclables), each checked item's status, the classification of
// recyclable items, remarks and photos. The photos are filed under the ERP's product-image folder,
// "\Coletas\", in a folder per collection and kind (and per recyclable item, for any kind but "S");
// they appear only when the call commits.
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "collection/collection_methods.h"
#include "db/query.h"
#include "db/sql_text.h"
#include "session/methods.h"
#include "transfer/converters.h"
#include "uploads/upload.h"
#include "uploads/written_files.h"

namespace collection {

namespace {

namespace TColetaConferido = transfer::TColetaConferido;
namespace TItemColetaConferido = transfer::TItemColetaConferido;
namespace TItemColetaRecClass = transfer::TItemColetaRecClass;
namespace TColetaObservacaoResiduo = transfer::TColetaObservacaoResiduo;
namespace TColetaObservacaoReciclado = transfer::TColetaObservacaoReciclado;
namespace TFotoColetaConferido = transfer::TFotoColetaConferido;
using db::QuotedStr;

// The description handed to uploads::Run on every SincronizarColeta call, built once on first use
// and shared for the life of the process.
const uploads::Description& ColetaDescription() {
  static const uploads::Description description{
      "SincronizarColeta", "Criando variáveis para receber conferência das coletas...",
      "Lista Coleta conferido não associada!",
      transfer::ClassId::TListaColetaConferido};
  return description;
}

// Work adds "\Coletas\" to this value, so every photo folder lies beneath it.
constexpr std::string_view kParametroImagem = "SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'CAMINHO_IMAGEM_PRODUTO'";
// Opening of the classification insert: NREG comes from the sequence, and the caller appends the
// item code, the classification code and the closing parenthesis.
constexpr std::string_view kRecClassificacao =
    " INSERT INTO ITEM_COLETA_REC_CLASSIFICACAO (     NREG,     CD_ITEM_COLETA_RECICLADO,     "
    "CD_COLETA_TIPO_CLASSIFICACAO)  VALUES (     SEQ_ITEM_COLETA_REC_CLASSI.NEXTVAL, ";
// The caller appends the note classification, the item, the remark, ToDate of its date and the
// operator, then ")".
constexpr std::string_view kObservacaoReciclado =
    " INSERT INTO COLETA_OBSERVACAO_RECICLADO (    CD_COLETA_OBSERVACAO_RECICLADO,    CD_COLETA_NOTA_CLASSIFICACAO,  "
    "  CD_ITEM_COLETA_RECICLADO,    OBSERVACAO,    DT_OBSERVACAO,    CD_OPERADOR)  VALUES (    "
    "SEQ_COLETA_OBS_RECICLADO.NEXTVAL, ";
// The caller appends the collection code, the remark, ToDate of its date and the operator, then
// ")".
constexpr std::string_view kObservacaoResiduo =
    " INSERT INTO COLETA_OBSERVACAO_RESIDUO (    CD_COLETA_OBSERVACAO_RESIDUO,    CD_COLETA,    OBSERVACAO,    "
    "DT_OBSERVACAO,    CD_OPERADOR)  VALUES (     SEQ_COLETA_OBS_RESIDUO.NEXTVAL, ";
// CD_COLETA_FOTO is not taken from a sequence inside the statement: Foto reads
// SEQ_COLETA_FOTO.NEXTVAL first, because the same number also names the image file.
constexpr std::string_view kColetaFoto =
    " INSERT INTO COLETA_FOTO (    CD_COLETA_FOTO,    CD_COLETA,    DT_FOTO,    ARQUIVO_FOTO,    "
    "CD_ITEM_COLETA_RECICLADO)  VALUES ( ";

// The text must be day/month/year with 24-hour time. The trailing comma and space let the next
// value follow directly, so ToDate can never supply the last value of an insert.
std::string ToDate(const std::string& text) { return " TO_DATE(" + QuotedStr(text) + ",'DD/MM/YYYY HH24:MI:SS'), "; }

// Performs one call's check. Its query and written-file state are made fresh in Prepare and never
// outlive the call.
class ColetaUpload final : public uploads::Upload {
 public:
  // Only a reference is kept, so the PathMap must outlive the upload. RegisterCollectionUpload's
  // lambda holds it through a shared_ptr.
  explicit ColetaUpload(const files::PathMap& paths) : paths_(paths) {}

  // Work and every helper dereference QGeral_ and written_, so Prepare must run before them.
  void Prepare(uploads::Context& context) override {
    QGeral_.emplace(context.connection());
    written_.emplace(context);
  }

  uploads::Outcome Work(uploads::Context& context, transfer::List& list) override {
    // ReadColumn returns empty text when PARAMETRO has no such row.
    std::string root = ReadValor(kParametroImagem);
    // Dropping one trailing backslash leaves exactly one separator: "D:\Img\" and "D:\Img" both
    // become "D:\Img\Coletas\".
    if (root.ends_with('\\')) root.pop_back();
    root += "\\Coletas\\";
    // If the root lies outside the mapped ERP folders, the call ends here, before any statement
    // runs.
    CreateFolder(root);
    std::string last;
    for (const transfer::Record* item : list.items()) {
      const transfer::Record& coleta = uploads::Present(item);
      Coleta(context, root, coleta);
      // Only the last code is kept, for the message. An empty list leaves it empty and still
      // reports success.
      last = coleta.Get(TColetaConferido::FCd_Coleta);
    }
    return {true, "Commit - Coleta " + last + " processada com êxito !"};
  }

 private:
  // K is the collection code and T its kind. Kind "R" sends item statuses to ITEM_COLETA_RECICLADO
  // and remarks to COLETA_OBSERVACAO_RECICLADO; any other kind uses the residue tables.
  // Classifications are inserted for every kind, and photos are handled last.
  void Coleta(uploads::Context& context, const std::string& root, const transfer::Record& coleta) {
    const std::string& K = coleta.Get(TColetaConferido::FCd_Coleta);
    const std::string& T = coleta.Get(TColetaConferido::FTipo);
    const bool reciclado = T == "R";
    if (reciclado) {
      // Only a recyclable collection carries the invoice-weight confirmation.
      Execute("UPDATE COLETA SET CONFERE_PESO_NOTA = " + QuotedStr(coleta.Get(TColetaConferido::FConfere_Peso_Nota)) +
              " WHERE CD_COLETA = " + QuotedStr(K));
    }
    for (const transfer::Record* slot : coleta.items(TColetaConferido::FItemColetaConferido)) {
      const transfer::Record& item = uploads::Present(slot);
      const std::string status = QuotedStr(item.Get(TItemColetaConferido::FStatus));
      const std::string cd = QuotedStr(item.Get(TItemColetaConferido::FCd_Item));
      Execute(reciclado ? "UPDATE ITEM_COLETA_RECICLADO SET  STATUS_MOBILE = " + status +
                              " WHERE CD_ITEM_COLETA_RECICLADO = " + cd
                        : "UPDATE ITEM_COLETA_RESIDUO SET  STATUS_MOBILE = " + status +
                              " WHERE CD_ITEM_COLETA_RESIDUO = " + cd);
    }
    // Unlike statuses and remarks, classification rows are inserted whatever the kind.
    for (const transfer::Record* slot : coleta.items(TColetaConferido::FItemColetaRecClass)) {
      const transfer::Record& classe = uploads::Present(slot);
      Execute(std::string(kRecClassificacao) + QuotedStr(classe.Get(TItemColetaRecClass::FCd_Item)) + ", " +
              QuotedStr(classe.Get(TItemColetaRecClass::FCd_Coleta_Tipo_Classificacao)) + ")");
    }
    if (reciclado) {
      for (const transfer::Record* slot : coleta.items(TColetaConferido::FColetaObservacaoReciclado)) {
        const transfer::Record& obs = uploads::Present(slot);
        namespace O = TColetaObservacaoReciclado;
        Execute(std::string(kObservacaoReciclado) + QuotedStr(obs.Get(O::FCd_Coleta_Nota_Classificacao)) + ", " +
                QuotedStr(obs.Get(O::FCd_Item_Coleta_Reciclado)) + ", " + QuotedStr(obs.Get(O::FObservacao)) + ", " +
                ToDate(obs.Get(O::FDt_Observacao)) + QuotedStr(obs.Get(O::FCd_Operador)) + ")");
      }
    } else {
      for (const transfer::Record* slot : coleta.items(TColetaConferido::FColetaObservacaoResiduo)) {
        const transfer::Record& obs = uploads::Present(slot);
        namespace O = TColetaObservacaoResiduo;
        // A residue remark is tied to the collection code K, not to a code in the remark record.
        Execute(std::string(kObservacaoResiduo) + QuotedStr(K) + ", " + QuotedStr(obs.Get(O::FObservacao)) + ", " +
                ToDate(obs.Get(O::FDt_Observacao)) + QuotedStr(obs.Get(O::FCd_Operador)) + ")");
      }
    }
    for (const transfer::Record* slot : coleta.items(TColetaConferido::FFotoColetaConferido)) {
      Foto(context, root, K, T, uploads::Present(slot));
    }
  }

  // One photo: its code from the sequence, its folder (created when missing), the file, the record.
  // The codes naming the folders must be plain names.
  void Foto(uploads::Context& context, const std::string& root, const std::string& K, const std::string& T,
            const transfer::Record& foto) {
    // The item code is also stored for kind "S", even though that kind's folder ignores it.
    const std::string& item = foto.Get(TFotoColetaConferido::FCd_Item_Coleta_Reciclado);
    files::RequirePlainName("Código da coleta", K);
    files::RequirePlainName("Tipo da coleta", T);
    // For example, K "123", T "R" and item "45" give "123\R\45\", while T "S" gives "123\S\".
    std::string subfolder = K + "\\" + T + "\\";
    if (T != "S") {
      files::RequirePlainName("Código do item reciclado", item);
      subfolder += item + "\\";
    }
    const std::string codigo = ReadColumn("SELECT SEQ_COLETA_FOTO.NEXTVAL QTD FROM DUAL", "QTD");
    const std::string folder = root + subfolder;
    CreateFolder(folder);
    // The sequence number makes each file name distinct, for example "Imagem_880.jpg".
    const std::string name = "Imagem_" + codigo + ".jpg";
    const std::string path = folder + name;
    // The lambda captures folder and name by reference, so it is only usable while this call runs.
    written_->Write(path, foto.Get(TFotoColetaConferido::FFoto), [&] { return paths_.ForDeviceName(folder, name); });
    context.Log("Gravando foto da coleta: " + K + " - Foto: " + root + name);
    // ARQUIVO_FOTO receives the full ERP-side path, including the per-collection subfolder.
    Execute(std::string(kColetaFoto) + QuotedStr(codigo) + ", " + QuotedStr(K) + ", " +
            ToDate(foto.Get(TFotoColetaConferido::FDt_Foto)) + QuotedStr(path) + ", " + QuotedStr(item) + ")");
  }

  // Creates the ERP folder with its missing parents; a folder outside the mapped ERP folders ends the call.
  void CreateFolder(const std::string& folder) const {
    // An empty optional means no mapped ERP folder covers this path.
    const std::optional<files::LocalPath> local = paths_.ToLocal(folder);
    if (!local) throw std::runtime_error("Pasta fora das pastas do ERP: " + folder);
    files::RequireInside(*local);
    // Creates any missing parents. A folder that already exists is not an error, but a failed
    // creation throws std::filesystem_error.
    std::filesystem::create_directories(local->path);
  }

  // The single query object is reused for every statement, so it is closed before each open. Only
  // the first row is read, and no rows gives empty text.
  std::string ReadColumn(std::string_view sql, std::string_view column) {
    QGeral_->Close();
    QGeral_->Open(sql);
    return QGeral_->rowCount() == 0 ? std::string() : QGeral_->row(0).Text(column);
  }
  std::string ReadValor(std::string_view sql) { return ReadColumn(sql, "VALOR"); }

  // Closes first for the same reason as ReadColumn, since the query may still hold an earlier
  // result.
  void Execute(const std::string& sql) {
    QGeral_->Close();
    QGeral_->Execute(sql);
  }

  const files::PathMap& paths_;
  // Optional because it can only be built from the context's connection, which Prepare receives.
  std::optional<db::Query> QGeral_;
  std::optional<uploads::WrittenFiles> written_;  // named before the error line of a call that fails
};

}  // namespace

// Each call builds a new ColetaUpload, so no query or file state crosses calls. The shared PathMap
// stays alive as long as the registered lambda.
void RegisterCollectionUpload(rpc::Registry& registry, std::shared_ptr<const files::PathMap> paths) {
  uploads::Publish(registry, "SincronizarColeta",
                   [paths = std::move(paths)](session::TServerMethods1& module, rpc::Call& call) {
                     ColetaUpload upload(*paths);
                     return rpc::Result::Boolean(uploads::Run(module, call, ColetaDescription(), upload));
                   });
}

}  // namespace collection
