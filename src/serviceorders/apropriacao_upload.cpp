// SincronizarApropriacao: the technician's work on his service orders, in one transaction per call:
// new appropriations (their planned end from the ERP's procedure) or changes to existing ones, their
// hour records, the customer's signature and the photos of the work. The images are filed under the
// ERP's service-image folder ("Apropriacoes\Assinatura\", "Apropriacoes\Fotos\"), and the database
// names them relative to that folder; they appear only when the call commits.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "db/query.h"
#include "db/sql_text.h"
#include "db/stored_proc.h"
#include "files/staged_files.h"
#include "lists/fragment.h"
#include "serviceorders/serviceorders_methods.h"
#include "session/methods.h"
#include "transfer/converters.h"
#include "uploads/upload.h"
#include "uploads/written_files.h"
#include "utility/utility_methods.h"

namespace serviceorders {

namespace {

namespace TOrdemServico = transfer::TOrdemServico;
namespace TApropriado = transfer::TOrdemServicoApropriado;
namespace THora = transfer::TOrdemServicoHora;
namespace TFoto = transfer::TOrdemServicoFoto;
using db::QuotedStr;

const uploads::Description& ApropriacaoDescription() {
  static const uploads::Description description{
      "SincronizarApropriacao", "Criando variáveis para receber ordens de serviços...",
      "Lista apropriação não associada!", transfer::ClassId::TListaOrdemServico};
  return description;
}

constexpr std::string_view kRaizImagem = "SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'CAMINHO_IMAGEM_SERVICO'";
constexpr std::string_view kSegundos =
    "SELECT PCK_UTILITARIOS.F_TRANSFORMA_HORA_SEGUNDO(        PCK_UTILITARIOS.F_TRANSFORMA_NUMBER_HORA(:QTD_HORAS)) "
    "SEG FROM DUAL";
constexpr std::string_view kHoraInsert =
    " INSERT INTO HORA_TRAB_SERV_ORC (    NREG,    CD_SERV_APRO_ORC,    HORA_INI,    LATITUDE_INI,    LONGITUDE_INI, "
    "   FORMA_INI, ";
constexpr std::string_view kFotoInsert =
    " INSERT INTO APROPRIACAO_FOTO (    CD_APROPRIACAO_FOTO,    CD_SERV_APRO_ORC,    DT_FOTO,    ARQUIVO_FOTO,    "
    "CD_OPERADOR,    LATITUDE,    LONGITUDE)  VALUES ( ";

std::string ToDate(const std::string& text) { return " TO_DATE(" + QuotedStr(text) + ", 'DD/MM/YYYY HH24:MI:SS'), "; }

// A date and time as the server's regional settings read it: day/month/year, optionally followed by
// hours:minutes[:seconds].
db::DateTime StrToDateTime(const std::string& text) {
  db::DateTime dt;
  int end = 0;
  const int fields = std::sscanf(text.c_str(), "%2d/%2d/%4d %n", &dt.day, &dt.month, &dt.year, &end);
  bool valid = fields == 3;
  if (valid && static_cast<std::size_t>(end) < text.size()) {
    int timeEnd = 0;
    const int time =
        std::sscanf(text.c_str() + end, "%2d:%2d%n:%2d%n", &dt.hour, &dt.minute, &timeEnd, &dt.second, &timeEnd);
    valid = time >= 2 && static_cast<std::size_t>(end + timeEnd) == text.size();
  }
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (dt.year % 4 == 0 && dt.year % 100 != 0) || dt.year % 400 == 0;
  valid = valid && dt.year >= 1 && dt.month >= 1 && dt.month <= 12 && dt.day >= 1 &&
          dt.day <= (dt.month == 2 && !leap ? 28 : kDays[dt.month - 1]) && dt.hour >= 0 && dt.hour < 24 &&
          dt.minute >= 0 && dt.minute < 60 && dt.second >= 0 && dt.second < 60;
  if (!valid) throw std::invalid_argument("'" + text + "' is not a valid date and time");
  return dt;
}

// The text the statement reads back with 'DD/MM/YYYY HH24:MI:SS', time included at midnight too.
std::string DateTimeText(const db::DateTime& dt) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", dt.day, dt.month, dt.year, dt.hour, dt.minute,
                dt.second);
  return text;
}

class ApropriacaoUpload final : public uploads::Upload {
 public:
  ApropriacaoUpload(const files::PathMap& paths, const std::filesystem::path& home) : paths_(paths), home_(home) {}

  void Prepare(uploads::Context& context) override {
    QGeral_.emplace(context.connection());
    written_.emplace(context);
  }

  uploads::Outcome Work(uploads::Context& context, transfer::List& list) override {
    raiz_ = ReadColumn(kRaizImagem, "VALOR");
    if (raiz_.ends_with('\\')) raiz_.pop_back();
    raiz_ += '\\';
    for (const char* folder : {"Apropriacoes", "Apropriacoes\\Fotos\\", "Apropriacoes\\Assinatura\\"}) {
      CreateFolder(raiz_ + folder);
    }
    std::string last;
    for (const transfer::Record* item : list.items()) {
      const transfer::Record& ordem = uploads::Present(item);
      for (const transfer::Record* slot : ordem.items(TOrdemServico::FOrdemServicoApropriado)) {
        const transfer::Record& apropriado = uploads::Present(slot);
        Apropriacao(context, ordem, apropriado);
        last = apropriado.Get(TApropriado::FCd_Serv_Apro_Orc);
      }
    }
    return {true, "Commit - Apropriação " + last + " processada com êxito !"};
  }

 private:
  // One appropriation: its signature, its row (a new one takes its code first, and its signature is
  // named by that code), its hour records and the order's photos.
  void Apropriacao(uploads::Context& context, const transfer::Record& ordem, const transfer::Record& apropriado) {
    const bool novo = !ordem.Get(TOrdemServico::FCodigo_Mobile).empty();
    const std::string& imagem = ordem.Get(TOrdemServico::FImagem_Assinatura);
    std::string codigo = apropriado.Get(TApropriado::FCd_Serv_Apro_Orc);
    if (novo) codigo = ReadColumn("SELECT SEQ_APRO_SERV_ORC.NEXTVAL QTD FROM DUAL", "QTD");
    std::string assinatura;
    if (!imagem.empty()) {
      files::RequirePlainName("Código da apropriação", codigo);
      assinatura = "Apropriacoes\\Assinatura\\AssinaturaOS_" + codigo + ".jpg";
      ControleImagens(context, assinatura, raiz_ + "Apropriacoes\\Assinatura", imagem,
                      "Gravando assinatura da apropriação: " + codigo + " - Arquivo: ");
    }
    const std::string& fimReal = apropriado.Get(TApropriado::FDt_Fim_Real);
    const std::string& observacao = apropriado.Get(TApropriado::FObservacao_Operador);
    if (novo) {
      const db::DateTime fimPrevisto =
          F_Retorna_Data_Fim_Apropriacao(context, lists::StrToInt(apropriado.Get(TApropriado::FCd_Operador)),
                                         db::AsFloat(db::Value::Number(ordem.Get(TOrdemServico::FQtd_Horas))),
                                         StrToDateTime(apropriado.Get(TApropriado::FDt_Ini_Prev)));
      Execute("INSERT INTO APRO_SERV_ORC (   CD_SERV_APRO_ORC,   CD_OPERADOR,   NREG,   DT_INI_PREV,   DT_FIM_PREV, " +
              std::string(fimReal.empty() ? "" : "  DTFIM_REAL, ") + "  AO_ENCERRADO,   TIPO,    PROMETIDO, " +
              (assinatura.empty() ? "" : " IMAGEM_ASSINATURA, ") + " OBSERVACAO_OPERADOR)  VALUES ( " +
              QuotedStr(codigo) + ", " + QuotedStr(apropriado.Get(TApropriado::FCd_Operador)) + ", " +
              QuotedStr(ordem.Get(TOrdemServico::FNreg)) + ", " + ToDate(apropriado.Get(TApropriado::FDt_Ini_Prev)) +
              ToDate(DateTimeText(fimPrevisto)) + (fimReal.empty() ? "" : ToDate(fimReal)) +
              (fimReal.empty() ? " 'N', " : " 'S', ") + " 'S',  'N', " +
              (assinatura.empty() ? "" : QuotedStr(assinatura) + ", ") + QuotedStr(observacao) + ")");
    } else {
      Execute(" UPDATE APRO_SERV_ORC SET OBSERVACAO_OPERADOR = " + QuotedStr(observacao) +
              (fimReal.empty() ? " ,AO_ENCERRADO = 'N' " : ",AO_ENCERRADO = 'S' ") +
              (assinatura.empty() ? "" : ",IMAGEM_ASSINATURA = " + QuotedStr(assinatura)) +
              " WHERE CD_SERV_APRO_ORC = " + QuotedStr(codigo));
    }
    for (const transfer::Record* slot : apropriado.items(TApropriado::FOrdemServicoHora)) {
      Hora(codigo, uploads::Present(slot));
    }
    for (const transfer::Record* slot : ordem.items(TOrdemServico::FOrdemServicoFoto)) {
      Foto(context, ordem, apropriado, codigo, uploads::Present(slot));
    }
  }

  // A new hour record, the end of an existing one, or nothing when neither is sent.
  void Hora(const std::string& codigo, const transfer::Record& hora) {
    const std::string& fim = hora.Get(THora::FHora_Fim);
    if (!hora.Get(THora::FNreg_Mobile).empty()) {
      Execute(std::string(kHoraInsert) +
              (fim.empty() ? "" : "  HORA_FIM,   FORMA_FIM,   LATITUDE_FIM,   LONGITUDE_FIM, ") +
              "   JUSTIFICATIVA ) VALUES (  SEQ_HORA_TRAB_SERV_ORC.NEXTVAL, " + QuotedStr(codigo) + ", " +
              ToDate(hora.Get(THora::FHora_Inicio)) + QuotedStr(hora.Get(THora::FLatitude_Ini)) + ", " +
              QuotedStr(hora.Get(THora::FLongitude_Ini)) + ",  'A', " +
              (fim.empty() ? ""
                           : ToDate(fim) + " 'A', " + QuotedStr(hora.Get(THora::FLatitude_Fim)) + ", " +
                                 QuotedStr(hora.Get(THora::FLongitude_Fim)) + ", ") +
              QuotedStr(hora.Get(THora::FObservacao)) + ")");
    } else if (!fim.empty()) {
      Execute(" UPDATE HORA_TRAB_SERV_ORC SET  HORA_FIM = TO_DATE(" + QuotedStr(fim) +
              ", 'DD/MM/YYYY HH24:MI:SS')  ,LATITUDE_FIM = " + QuotedStr(hora.Get(THora::FLatitude_Fim)) +
              " ,LONGITUDE_FIM = " + QuotedStr(hora.Get(THora::FLongitude_Fim)) +
              " ,FORMA_FIM = 'A'  WHERE NREG = " + QuotedStr(hora.Get(THora::FCd_Ordem_Servico_Hora)));
    }
  }

  // One of the order's photos, stored for this appropriation under a code of its own.
  void Foto(uploads::Context& context, const transfer::Record& ordem, const transfer::Record& apropriado,
            const std::string& codigo, const transfer::Record& foto) {
    const std::string fotoCodigo = ReadColumn("SELECT SEQ_APROPRIACAO_FOTO.NEXTVAL QTD FROM DUAL", "QTD");
    const std::string nome = "Apropriacoes\\Fotos\\FotosOS_" + fotoCodigo + ".jpg";
    ControleImagens(context, nome, raiz_ + "Apropriacoes\\Fotos", foto.Get(TFoto::FImagem),
                    "Gravando foto da ordem: " + ordem.Get(TOrdemServico::FCd_Cotacao) + " - Assinatura: ");
    Execute(std::string(kFotoInsert) + QuotedStr(fotoCodigo) + ", " + QuotedStr(codigo) + ", " + " TO_DATE(" +
            QuotedStr(foto.Get(TFoto::FDataFoto)) + ",'DD/MM/YYYY HH24:MI:SS'), " + QuotedStr(nome) + ", " +
            QuotedStr(apropriado.Get(TApropriado::FCd_Operador)) + ", " + QuotedStr(foto.Get(TFoto::FLatitude)) + ", " +
            QuotedStr(foto.Get(TFoto::FLongitude)) + ")");
  }

  // Writes one image, named N relative to the image root, with the call. Text that is not Base64
  // fails the call. An image that cannot go to its place (its folder missing or outside the mapped
  // ERP folders, or the write failing) goes to <home>/Erro_imagem/N with its line and the call goes
  // on; the database names it in its place all the same.
  void ControleImagens(uploads::Context& context, const std::string& N, const std::string& pastaVerificacao,
                       const std::string& base64, const std::string& frase) {
    written_->Add(raiz_ + N);
    const std::string bytes = utility::DecodeFile(base64);
    std::string line;
    const std::optional<files::LocalPath> folder = paths_.ToLocal(pastaVerificacao);
    std::error_code error;
    if (folder && std::filesystem::is_directory(folder->path, error)) {
      try {
        context.Files().Write(paths_.ForDeviceName(pastaVerificacao, files::LastComponent(N)), bytes);
        context.Log(frase + raiz_ + N);
        return;
      } catch (const std::exception& e) {
        line = "Erro: " + std::string(e.what()) + " - " + frase + raiz_ + N;
      }
    } else {
      line = "Erro de diretorio: " + pastaVerificacao + " - " + frase + raiz_ + N;
    }
    const std::optional<files::LocalPath> fallback = files::Inside(home_, "Erro_imagem\\" + N);
    if (!fallback) throw std::runtime_error("Pasta Erro_imagem fora da pasta do servidor: " + N);
    context.Files().Write(*fallback, bytes);
    context.Log(line);
  }

  // The planned end of a new appropriation: the ERP's procedure for the operator, the start and the
  // hours as seconds.
  db::DateTime F_Retorna_Data_Fim_Apropriacao(uploads::Context& context, int vOperador, double vTotalHoras,
                                              const db::DateTime& vDataIni) {
    db::Query& QAux = context.module().QAux;
    QAux.Close();
    QAux.Open(kSegundos, {{"QTD_HORAS", db::Value::Float(vTotalHoras)}});
    const std::int64_t segundos = db::AsInteger(QAux.row(0)["SEG"]);
    if (!encontraDataFim_) {
      encontraDataFim_.emplace(context.connection());
      encontraDataFim_->Prepare("PCK_UTILITARIOS.P_ENCONTRA_DATA_FIM");
    }
    encontraDataFim_->SetInteger(0, vOperador);
    encontraDataFim_->Set(1, db::Value::FromDateTime(vDataIni));
    encontraDataFim_->SetInteger(2, segundos);
    encontraDataFim_->Execute();
    return encontraDataFim_->Get(3).datetime();
  }

  // Creates an ERP folder with its missing parents when it is mapped; one that cannot be made leaves
  // its images to the fallback.
  void CreateFolder(const std::string& folder) const {
    const std::optional<files::LocalPath> local = paths_.ToLocal(folder);
    if (!local) return;
    files::RequireInside(*local);
    std::error_code ignored;
    std::filesystem::create_directories(local->path, ignored);
  }

  std::string ReadColumn(std::string_view sql, std::string_view column) {
    QGeral_->Close();
    QGeral_->Open(sql);
    return QGeral_->rowCount() == 0 ? std::string() : QGeral_->row(0).Text(column);
  }

  void Execute(const std::string& sql) {
    QGeral_->Close();
    QGeral_->Execute(sql);
  }

  const files::PathMap& paths_;
  const std::filesystem::path& home_;
  std::optional<db::Query> QGeral_;
  std::optional<uploads::WrittenFiles> written_;
  std::optional<db::StoredProc> encontraDataFim_;
  std::string raiz_;  // the image root, ending in one backslash
};

}  // namespace

void RegisterApropriacaoUpload(rpc::Registry& registry, std::shared_ptr<const files::PathMap> paths,
                               std::filesystem::path home) {
  uploads::Publish(
      registry, "SincronizarApropriacao",
      [paths = std::move(paths), home = std::move(home)](session::TServerMethods1& module, rpc::Call& call) {
        ApropriacaoUpload upload(*paths, home);
        return rpc::Result::Boolean(uploads::Run(module, call, ApropriacaoDescription(), upload));
      });
}

}  // namespace serviceorders
