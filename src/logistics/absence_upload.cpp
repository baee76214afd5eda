// SincronizarLogisticaAusencia: failed delivery attempts (nobody there to receive), each with its
// photos, in one transaction per call; the delivery itself does not change.
#include <memory>
#include <string>

#include "db/query.h"
#include "db/sql_text.h"
#include "logistics/upload_pictures.h"
#include "transfer/converters.h"
#include "utility/utility_methods.h"

namespace logistics {

namespace {

namespace TLogistica_Ausencia = transfer::TLogistica_Ausencia;
namespace TLogistica_Ausencia_foto = transfer::TLogistica_Ausencia_foto;

// Built once on first use and returned by reference to every caller; it ties this upload to the
// list class TListaLogistica_Ausencia and carries the texts it was given.
const uploads::Description& AusenciaDescription() {
  static const uploads::Description description{
      "SincronizarLogistica_Ausencia", "Criando variáveis para receber ausências das logisticas...",
      "Lista logística ausência não associada!",
      transfer::ClassId::TListaLogistica_Ausencia};
  return description;
}

// Prefix of the absence insert: Work appends seven quoted values in the order of these columns and
// closes the parenthesis itself.
constexpr std::string_view kAusencia =
    "INSERT INTO LOGISTICA_AUSENCIA (   CD_LOGISTICA_AUSENCIA,   CD_LOGISTICA,   CD_TRANSPORTADORA,   DT_TENTATIVA,  "
    " OBSERVACAO,   LATITUDE,   LONGITUDE )  VALUES ( ";
// Prefix of the photo insert; CD_LOGISTICA_AUSENCIA receives the code drawn for the enclosing
// absence, which is what ties each photo row to its attempt.
constexpr std::string_view kFotoAusencia =
    " INSERT INTO LOGISTICA_FOTO (    CD_LOGISTICA_FOTO,    CD_LOGISTICA,    CD_TRANSPORTADORA,    "
    "CD_LOGISTICA_AUSENCIA,    DT_FOTO,    ARQUIVO_FOTO,    LATITUDE,    LONGITUDE)  VALUES ( ";

class AusenciaUpload final : public PictureUpload {
 public:
  explicit AusenciaUpload(const files::PathMap& paths) : PictureUpload(paths, 1) {}

  // Walks the absences in list order. Each draws its code from SEQ_LOGISTICA_AUSENCIA before its
  // row is inserted, so the same code is at hand for its photos. Each photo then draws its own
  // code from SEQ_LOGISTICA_FOTO, is written to disk, logged and inserted.
  uploads::Outcome Work(uploads::Context& context, transfer::List& list) override {
    // Photos go to the Fotos subfolder of the logistics folder read through QGeral, joined with a
    // backslash.
    const std::string pasta = ReadLogisticsFolder(QGeral()) + "Fotos\\";
    std::string last;  // an empty list commits nothing; its line names no delivery
    for (const transfer::Record* item : list.items()) {
      const transfer::Record& ausencia = Present(item);
      const std::string& cdLogistica = ausencia.Get(TLogistica_Ausencia::FCd_Logistica);
      const std::string& cdTransportadora = ausencia.Get(TLogistica_Ausencia::FCd_Transportadora);
      const std::string numero = utility::ProximoCodigo(context.module(), "SEQ_LOGISTICA_AUSENCIA");
      // DT_TENTATIVA comes from the record's FDt_Entrega and must be text in DD/MM/YYYY
      // HH24:MI:SS. The note is upper-cased by the database, and latitude and longitude go in as
      // quoted text.
      Execute(std::string(kAusencia) + db::QuotedStr(numero) + ", " + db::QuotedStr(cdLogistica) + ", " +
              db::QuotedStr(cdTransportadora) + ", " + " TO_DATE(" +
              db::QuotedStr(ausencia.Get(TLogistica_Ausencia::FDt_Entrega)) + ",'DD/MM/YYYY HH24:MI:SS'), " +
              " UPPER(" + db::QuotedStr(ausencia.Get(TLogistica_Ausencia::FObservacao)) + "), " +
              db::QuotedStr(ausencia.Get(TLogistica_Ausencia::FLatitude)) + ", " +
              db::QuotedStr(ausencia.Get(TLogistica_Ausencia::FLongitude)) + ")");
      for (const transfer::Record* photo : ausencia.items(TLogistica_Ausencia::FLogistica_Ausencia_foto)) {
        const transfer::Record& foto = Present(photo);
        const std::string numeroFoto = utility::ProximoCodigo(context.module(), "SEQ_LOGISTICA_FOTO");
        // For delivery 120 and photo code 55 the file is Ausencia_120_55.jpg. Only this bare name
        // is stored in ARQUIVO_FOTO, while the log line shows the path that Write returned.
        const std::string arquivo = "Ausencia_" + cdLogistica + "_" + numeroFoto + ".jpg";
        const std::string path = Pictures().Write(0, pasta, arquivo, foto.Get(TLogistica_Ausencia_foto::FFoto));
        context.Log("Gravando ausência da logística: " + cdLogistica + " - Foto: " + path);
        Execute(std::string(kFotoAusencia) + db::QuotedStr(numeroFoto) + ", " + db::QuotedStr(cdLogistica) + ", " +
                db::QuotedStr(cdTransportadora) + ", " + db::QuotedStr(numero) + ", " + " TO_DATE(" +
                db::QuotedStr(foto.Get(TLogistica_Ausencia_foto::FDt_Foto)) + ",'DD/MM/YYYY HH24:MI:SS'), " +
                db::QuotedStr(arquivo) + ", " + db::QuotedStr(foto.Get(TLogistica_Ausencia_foto::FLatitude)) + ", " +
                db::QuotedStr(foto.Get(TLogistica_Ausencia_foto::FLongitude)) + ")");
      }
      // With several absences in one call, only the last one's delivery code reaches the commit
      // message.
      last = cdLogistica;
    }
    return {true, "Commit - Logística ausência " + last + " processada com êxito !"};
  }
};

}  // namespace

// The factory builds a new AusenciaUpload from the shared path map, whose owner is moved into the
// publication.
void RegisterAbsenceUpload(rpc::Registry& registry, std::shared_ptr<const files::PathMap> paths) {
  PublishUpload(registry, "SincronizarLogisticaAusencia", AusenciaDescription(), std::move(paths),
                [](const files::PathMap& map) { return std::make_unique<AusenciaUpload>(map); });
}

}  // namespace logistics
