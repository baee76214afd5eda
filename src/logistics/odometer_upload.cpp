// SincronizarKM_Informado: odometer readings of the carrier's vehicles, each with an optional photo
// of the odometer, in one transaction per call.
#include <memory>
#include <string>

#include "db/query.h"
#include "db/sql_text.h"
#include "logistics/upload_pictures.h"
#include "transfer/converters.h"
#include "utility/utility_methods.h"

namespace logistics {

namespace {

namespace TKM_Informado = transfer::TKM_Informado;

// Built once on first call, with the method name, two messages and the list class this upload
// accepts.
const uploads::Description& KmDescription() {
  static const uploads::Description description{
      "SincronizarKM_Informado", "Criando variáveis para receber KM dos veículos...",
      "Lista KM Informado não associado!", transfer::ClassId::TListaKM_Informado};
  return description;
}

// The column list is left open. The caller adds CAMINHO_IMAGEM only when there is a photo, then
// KM, so columns and values stay aligned.
constexpr std::string_view kLeitura =
    "INSERT INTO CONTROLE_KM_VEICULO (   CD_CONTROLE_KM_VEICULO,   CD_TRANSPORTADORA,   NREG_VEICULO,   DATA, ";
constexpr std::string_view kColunaImagem = "  CAMINHO_IMAGEM, ";
// CAMINHO_IMAGEM keeps the path below the image folder, not the file name alone.
constexpr std::string_view kPastaNaImagem = "\\Logistica\\KM_Veiculos\\";

class KmUpload final : public PictureUpload {
 public:
  // One picture slot, written at index 0.
  explicit KmUpload(const files::PathMap& paths) : PictureUpload(paths, 1) {}

  uploads::Outcome Work(uploads::Context& context, transfer::List& list) override {
    // Readings go into the KM_Veiculos subfolder of the folder read from the general query.
    const std::string pasta = ReadLogisticsFolder(QGeral()) + "KM_Veiculos\\";
    std::string last;  // an empty list commits nothing; its line names no reading
    for (const transfer::Record* item : list.items()) {
      const transfer::Record& leitura = Present(item);
      const std::string& nregVeiculo = leitura.Get(TKM_Informado::FNreg_Veiculo);
      const std::string& foto = leitura.Get(TKM_Informado::FFoto);
      // A number is drawn for every reading, with or without a photo. It is the row's key and
      // names the file: 12 gives "KM_VEICULO_12.jpg".
      const std::string numero = utility::ProximoCodigo(context.module(), "SEQ_CONTROLE_KM_VEICULO");
      const std::string arquivo = "KM_VEICULO_" + numero + ".jpg";
      // Without a photo, no file is written and the log line says so.
      if (!foto.empty()) {
        const std::string path = Pictures().Write(0, pasta, arquivo, foto);
        context.Log("Gravando Km do veículo: " + nregVeiculo + " - Foto: " + path);
      } else {
        context.Log("Gravando Km do veículo: " + nregVeiculo + " Sem imagem");
      }
      std::string sql(kLeitura);
      if (!foto.empty()) sql += kColunaImagem;
      sql += "  KM) ";
      sql += " VALUES ( ";
      sql += db::QuotedStr(numero);
      sql += ", ";
      sql += db::QuotedStr(leitura.Get(TKM_Informado::FCd_Transportadora));
      sql += ", ";
      sql += db::QuotedStr(nregVeiculo);
      sql += ", ";
      sql += " TO_DATE(";
      sql += db::QuotedStr(leitura.Get(TKM_Informado::FData));
      sql += ",'DD/MM/YYYY HH24:MI:SS'), ";
      // Added only with a photo, matching kColunaImagem. Reading 12 stores
      // "\Logistica\KM_Veiculos\KM_VEICULO_12.jpg".
      if (!foto.empty()) sql += db::QuotedStr(std::string(kPastaNaImagem) + arquivo) + ",";
      // The reading goes in as the device sent it, as quoted text.
      sql += db::QuotedStr(leitura.Get(TKM_Informado::FKM));
      sql += ")";
      Execute(sql);
      last = numero;
    }
    // Only the last reading's number reaches the message. For an empty list it is empty.
    return {true, "Commit - Km informado " + last + " processada com êxito !"};
  }
};

}  // namespace

void RegisterOdometerUpload(rpc::Registry& registry, std::shared_ptr<const files::PathMap> paths) {
  PublishUpload(registry, "SincronizarKM_Informado", KmDescription(), std::move(paths),
                [](const files::PathMap& map) { return std::make_unique<KmUpload>(map); });
}

}  // namespace logistics
