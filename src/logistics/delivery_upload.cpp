// SincronizarLogistica: the deliveries a driver worked on, in one transaction per call: the quantities
// delivered (an item delivered in part splits the delivery), the finishing of a delivery, the
// receiver's signature and the photos, written as pictures under the ERP's image folder.
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/query.h"
#include "db/sql_text.h"
#include "db/value.h"
#include "lists/fragment.h"
#include "logistics/upload_pictures.h"
#include "transfer/converters.h"
#include "utility/utility_methods.h"

namespace logistics {

namespace {

namespace TLogistica = transfer::TLogistica;
namespace TItensLogistica = transfer::TItensLogistica;
namespace TLogisticaFoto = transfer::TLogisticaFoto;

// Built once on first call and shared by every caller. It carries the method's name, two messages
// and the class of list the upload accepts, and is handed to PublishUpload at registration.
const uploads::Description& LogisticaDescription() {
  static const uploads::Description description{"SincronizarLogistica", "Criando variáveis para receber logísticas...",
                                                "Lista logística não associada!",
                                                transfer::ClassId::TListaLogistica};
  return description;
}

// A quantity as the server's regional settings read it (decimal comma, no grouping), in its plain
// decimal form with '.': "3,50" gives "3.5". Two quantities are equal when these forms are.
std::string Quantity(const std::string& text) {
  // Only spaces are trimmed. An empty or all-space text leaves an empty number with no digit, so
  // it throws below.
  std::size_t first = text.find_first_not_of(' ');
  std::size_t last = text.find_last_not_of(' ');
  std::string number = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  bool digits = false;
  // Each comma becomes '.', and signs pass through. Any other non-digit, including '.', rejects
  // the text, so "1.250,5" throws rather than being read as a grouped number.
  for (std::size_t i = 0; i < number.size(); ++i) {
    const char c = number[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == ',') {
      number[i] = '.';
    } else if (c != '-' && c != '+') {
      // The flag is cleared so that digits seen before the bad character cannot save it: "12a"
      // throws.
      digits = false;
      break;
    }
  }
  std::string plain;
  // The scan checks only single characters. Whether the whole is one number (for example "1,2,3",
  // which has become "1.2.3") is left to db::NormalizeDecimal, and its failure throws the same
  // error.
  if (!digits || !db::NormalizeDecimal(number, plain)) {
    throw std::invalid_argument("'" + text + "' is not a valid floating point value");
  }
  return plain;
}

// original - delivered, as a plain decimal ("2", "0.75").
std::string Remaining(const std::string& original, const std::string& delivered) {
  // The result is rounded to nine decimals to drop binary noise. For "2.3" minus "1.1" the doubles
  // give 1.1999999999999997, which rounds to 1.2 and prints as "1.2".
  const double difference = db::AsFloat(db::Value::Number(original)) - db::AsFloat(db::Value::Number(delivered));
  return db::Value::Float(std::round(difference * 1e9) / 1e9).number();
}

// One row of the item table: an item of the delivery as the device sent it, its numbers read.
struct Item {
  // Parsed with lists::StrToInt as the table is built, so every item of a delivery is read before
  // any statement for that delivery runs.
  int nregItens = 0;
  int nregConferencia = 0;
  std::string cdProduto;
  std::string quantidade;          // plain decimal
  std::string quantidadeOriginal;  // plain decimal
  // Points into the delivery's record, so it is valid only while the list lives. Finaliza reads
  // the raw NREG texts through it rather than the parsed integers.
  const transfer::Record* record = nullptr;
};

// One Item per item record, in the device's order. Repeated products stay separate rows.
std::vector<Item> ItemTable(const transfer::Record& logistica) {
  std::vector<Item> items;
  for (const transfer::Record* item : logistica.items(TLogistica::FItensLogistica)) {
    const transfer::Record& record = Present(item);
    items.push_back({lists::StrToInt(record.Get(TItensLogistica::FNreg_Itens)),
                     lists::StrToInt(record.Get(TItensLogistica::FNreg_Conferencia)),
                     record.Get(TItensLogistica::FCd_Produto), Quantity(record.Get(TItensLogistica::FQuantidade)),
                     Quantity(record.Get(TItensLogistica::FQuantidade_Original)), &record});
  }
  return items;
}

// The partial delivery's statements. The withdrawal is copied row to row and the item values are
// bound, so nulls, quotes and text product codes go through as they are.
constexpr std::string_view kRetirada = " SELECT * FROM RETIRADA_PEDIDO WHERE NREG = :CD_RETIRADA ";
// The new withdrawal key is spliced between this SELECT and the tail. The copy therefore gets its
// own NREG and SYSDATE as DATA_CADASTRO, and every other listed column comes from the original
// row.
constexpr std::string_view kCopiaRetirada =
    " INSERT INTO RETIRADA_PEDIDO (NREG ,CD_CLIENTE, CD_CLIENTE_AUTORIZADO, CHAVE, SEQUENCIA, "
    " TIPO, NO_CLIENTE, CPF, RG, DATA_CADASTRO, CD_DOCUMENTO, SOLICITACAO_COLETA, PESSOA,CD_OPERADOR, "
    "CD_TRANSPORTADORA)"
    " SELECT ";
constexpr std::string_view kCopiaRetiradaTail =
    " , CD_CLIENTE, CD_CLIENTE_AUTORIZADO, CHAVE, SEQUENCIA, TIPO, NO_CLIENTE, CPF, RG, SYSDATE, CD_DOCUMENTO,"
    " SOLICITACAO_COLETA, PESSOA, CD_OPERADOR, CD_TRANSPORTADORA FROM RETIRADA_PEDIDO WHERE NREG = :CD_RETIRADA ";
// Run after the copy, with the new withdrawal number. A delivery row is expected to exist for it
// by then, and the code throws if there is none.
constexpr std::string_view kLogisticaDaRetirada = " SELECT * FROM LOGISTICA WHERE CD_RETIRADA = :CD_RETIRADA ";
// Inserts what is still owed onto the new delivery, keeping the item's NREG_ITENS and
// NREG_CONFERENCIA.
constexpr std::string_view kItemRestante =
    " INSERT INTO ITENS_LOGISTICA (CD_LOGISTICA , CD_ITEM , QTD, NREG_ITENS, NREG_CONFERENCIA) VALUES ("
    ":CD_LOGISTICA , :CD_ITEM , :QTD , :NREG_ITENS , :NREG_CONFERENCIA )";
// Narrows this delivery's row to what was delivered. The row is matched by delivery, item and
// NREG_ITENS.
constexpr std::string_view kItemEntregue =
    " UPDATE ITENS_LOGISTICA SET QTD = :QTD WHERE CD_LOGISTICA = :CD_LOGISTICA AND CD_ITEM = :CD_ITEM AND "
    "NREG_ITENS = :NREG_ITENS";

// Closing a finished delivery and writing its items' quantities.
constexpr std::string_view kFinaliza =
    " UPDATE LOGISTICA SET STATUS = 'F'                       ,DT_FINALIZACAO = SYSDATE                      "
    " ,ASSINATURA_ROMANEIO = UPPER(";
// Only QTD is bound. The caller appends the delivery code and the NREG conditions as quoted text.
constexpr std::string_view kQuantidadeItem = " UPDATE ITENS_LOGISTICA SET QTD = :QTD WHERE CD_LOGISTICA = ";

// The caller appends the quoted file name and the WHERE clause.
constexpr std::string_view kAssinatura = " UPDATE LOGISTICA SET IMAGEM_ASSINATURA = ";

// The caller appends the values in the column order listed here.
constexpr std::string_view kFoto =
    " INSERT INTO LOGISTICA_FOTO (    CD_LOGISTICA_FOTO,    CD_LOGISTICA,    CD_TRANSPORTADORA,    DT_FOTO,    "
    "ARQUIVO_FOTO,    LATITUDE,    LONGITUDE,    TIPO_FOTO)  VALUES ( ";

// These are the first argument of Pictures().Write. There are two of them, matching the 2 passed
// to PictureUpload's constructor.
enum Group : std::size_t { kSignatures, kPhotos };

class LogisticaUpload final : public PictureUpload {
 public:
  explicit LogisticaUpload(const files::PathMap& paths) : PictureUpload(paths, 2) {}

  // The parameter and the folder are read once per call. Each delivery is then handled in order:
  // split, optional finishing, signature, photos. A thrown exception stops the loop.
  uploads::Outcome Work(uploads::Context& context, transfer::List& list) override {
    // Only the value "S" adds VALIDADO = 'S' when a delivery is finished.
    const std::string vUtilizaControleRomaneio =
        ParameterValue(QGeral(), "SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'AO_UTILIZA_CONTROLE_ROMANEIO'");
    // Subfolders are appended directly to this value, as in folder + "Assinatura\\".
    const std::string vCaminhoImagem = ReadLogisticsFolder(QGeral());
    // An empty list commits nothing; its line names no delivery.
    std::string last;
    for (const transfer::Record* item : list.items()) {
      const transfer::Record& logistica = Present(item);
      const std::vector<Item> items = ItemTable(logistica);
      // Runs before Finaliza. Finaliza sets QTD only on rows of this delivery code, so the
      // remainder rows just inserted under the new delivery keep their quantities.
      GravaLogistica(context, logistica, items);
      if (logistica.Get(TLogistica::FStatus) == "F") Finaliza(logistica, items, vUtilizaControleRomaneio);
      Assinatura(context, logistica, vCaminhoImagem);
      Fotos(context, logistica, vCaminhoImagem);
      // Only the last delivery's code reaches the message. For an empty list the code is empty.
      last = logistica.Get(TLogistica::FCd_Logistica);
    }
    return {true, "Commit - Logística " + last + " processada com êxito !"};
  }

 private:
  // An item delivered in part (quantity other than the original, compared as printed) stays on this
  // delivery with what was delivered; what is still owed goes onto the delivery the ERP creates for a
  // copy of the delivery's withdrawal. Each such item is split once, by its own row.
  void GravaLogistica(uploads::Context& context, const transfer::Record& logistica, const std::vector<Item>& items) {
    // Both quantities went through Quantity, so "3,50" and "3,5" compare equal as "3.5".
    std::vector<const Item*> partial;
    for (const Item& item : items)
      if (item.quantidade != item.quantidadeOriginal) partial.push_back(&item);
    // With no partial item, no withdrawal is copied and no delivery is created.
    if (partial.empty()) return;

    const std::string& cdLogistica = logistica.Get(TLogistica::FCd_Logistica);
    const std::string& cdRetirada = logistica.Get(TLogistica::FCd_Retirada);
    db::Query writer(context.connection());
    db::Query reader(context.connection());
    // The original withdrawal is confirmed before a sequence number is taken.
    reader.Open(kRetirada, {{"CD_RETIRADA", db::Value::Text(cdRetirada)}});
    if (reader.rowCount() == 0) {
      throw std::runtime_error("Retirada " + cdRetirada + " da logística " + cdLogistica +
                               " não encontrada para a entrega parcial.");
    }
    const std::string NSeq = utility::ProximoCodigo(context.module(), "SEQ_RETIRADA_PEDIDO");
    // NSeq is spliced unquoted, as a number, in the SELECT list.
    writer.Execute(std::string(kCopiaRetirada) + db::BareNumber(NSeq) + std::string(kCopiaRetiradaTail),
                   {{"CD_RETIRADA", db::Value::Text(cdRetirada)}});
    // The reader is closed before it is reopened on the second query.
    reader.Close();
    reader.Open(kLogisticaDaRetirada, {{"CD_RETIRADA", db::Value::Text(NSeq)}});
    if (reader.rowCount() == 0) {
      throw std::runtime_error("Nenhuma logística criada para a retirada " + NSeq + " (entrega parcial da logística " +
                               cdLogistica + ").");
    }
    // Only the first row is used if the new withdrawal has several deliveries.
    const std::string novaLogistica = reader.row(0).Text("CD_LOGISTICA");
    // All partial items of this delivery share one new delivery. For example, original 5 and
    // delivered 3 puts QTD 2 on the new delivery and leaves 3 here.
    for (const Item* item : partial) {
      writer.Execute(kItemRestante, {{"CD_LOGISTICA", db::Value::Text(novaLogistica)},
                                     {"CD_ITEM", db::Value::Text(item->cdProduto)},
                                     {"QTD", db::Value::Number(Remaining(item->quantidadeOriginal, item->quantidade))},
                                     {"NREG_ITENS", db::Value::Integer(item->nregItens)},
                                     {"NREG_CONFERENCIA", db::Value::Integer(item->nregConferencia)}});
      writer.Execute(kItemEntregue, {{"QTD", db::Value::Number(item->quantidade)},
                                     {"CD_LOGISTICA", db::Value::Text(cdLogistica)},
                                     {"CD_ITEM", db::Value::Text(item->cdProduto)},
                                     {"NREG_ITENS", db::Value::Integer(item->nregItens)}});
    }
  }

  void Finaliza(const transfer::Record& logistica, const std::vector<Item>& items,
                const std::string& vUtilizaControleRomaneio) {
    // Quoted once, then used both in the delivery's update and in every item's update.
    const std::string cdLogistica = db::QuotedStr(logistica.Get(TLogistica::FCd_Logistica));
    std::string sql(kFinaliza);
    sql += db::QuotedStr(logistica.Get(TLogistica::FAssinatura_Romaneio));
    sql += ")";
    sql += "                      ,DT_ENTREGA = TO_DATE(";
    sql += db::QuotedStr(logistica.Get(TLogistica::FDt_Entrega));
    sql += ",'DD/MM/YYYY HH24:MI:SS') ";
    sql += "                      ,OBS_VALIDACAO = ";
    sql += db::QuotedStr(logistica.Get(TLogistica::FObs_Entrega));
    sql += "                      ,LATITUDE = ";
    sql += db::QuotedStr(logistica.Get(TLogistica::FLatitude));
    sql += "                      ,LONGITUDE = ";
    sql += db::QuotedStr(logistica.Get(TLogistica::FLongitude));
    if (vUtilizaControleRomaneio == "S") sql += " ,VALIDADO = 'S' ";
    sql += " WHERE CD_LOGISTICA = ";
    sql += cdLogistica;
    Execute(sql);
    // The quantity is bound as a number: the device's text has the decimal comma.
    for (const Item& item : items) {
      // Each item is matched by its raw NREG texts, quoted. The delivered quantity is written
      // whether or not the item was split.
      Execute(std::string(kQuantidadeItem) + cdLogistica +
                  " AND NREG_ITENS = " + db::QuotedStr(item.record->Get(TItensLogistica::FNreg_Itens)) +
                  " AND NREG_CONFERENCIA = " + db::QuotedStr(item.record->Get(TItensLogistica::FNreg_Conferencia)),
              {{"QTD", db::Value::Number(item.quantidade)}});
    }
  }

  void Assinatura(uploads::Context& context, const transfer::Record& logistica, const std::string& vCaminhoImagem) {
    const std::string& imagem = logistica.Get(TLogistica::FAssinatura_Imagem);
    // Without a signature, no file is written and IMAGEM_ASSINATURA is left unchanged.
    if (imagem.empty()) return;
    const std::string& cdLogistica = logistica.Get(TLogistica::FCd_Logistica);
    // The name depends only on the delivery code, so uploading the same delivery again produces
    // the same file name.
    const std::string arquivo = "Assinatura_" + cdLogistica + ".jpg";
    const std::string path = Pictures().Write(kSignatures, vCaminhoImagem + "Assinatura\\", arquivo, imagem);
    context.Log("Gravando imagem da assinatura: " + path);
    // The column keeps the file name alone, not its folder.
    Execute(std::string(kAssinatura) + db::QuotedStr(arquivo) + " WHERE CD_LOGISTICA = " + db::QuotedStr(cdLogistica));
  }

  void Fotos(uploads::Context& context, const transfer::Record& logistica, const std::string& vCaminhoImagem) {
    const std::string& cdLogistica = logistica.Get(TLogistica::FCd_Logistica);
    for (const transfer::Record* item : logistica.items(TLogistica::FLogisticaFoto)) {
      const transfer::Record& foto = Present(item);
      // Each photo draws its own number, used both as the LOGISTICA_FOTO key and in the file name:
      // 57 gives "Imagem_57.jpg".
      const std::string numero = utility::ProximoCodigo(context.module(), "SEQ_LOGISTICA_FOTO");
      const std::string arquivo = "Imagem_" + numero + ".jpg";
      const std::string path =
          Pictures().Write(kPhotos, vCaminhoImagem + "Fotos\\", arquivo, foto.Get(TLogisticaFoto::FFoto));
      context.Log("Gravando foto da logística: " + cdLogistica + " - Foto: " + path);
      Execute(std::string(kFoto) + db::QuotedStr(numero) + ", " + db::QuotedStr(cdLogistica) + ", " +
              db::QuotedStr(logistica.Get(TLogistica::FCd_Transportadora)) + ", " + " TO_DATE(" +
              db::QuotedStr(foto.Get(TLogisticaFoto::FDt_Foto)) + ",'DD/MM/YYYY HH24:MI:SS'), " +
              db::QuotedStr(arquivo) + ", " + db::QuotedStr(foto.Get(TLogisticaFoto::FLatitude)) + ", " +
              db::QuotedStr(foto.Get(TLogisticaFoto::FLongitude)) + ", " +
              db::QuotedStr(foto.Get(TLogisticaFoto::FTipo_Foto)) + ")");
    }
  }
};

}  // namespace

// The factory builds a LogisticaUpload over the shared path map. When and how often it is called
// is up to PublishUpload.
void RegisterDeliveryUpload(rpc::Registry& registry, std::shared_ptr<const files::PathMap> paths) {
  PublishUpload(registry, "SincronizarLogistica", LogisticaDescription(), std::move(paths),
                [](const files::PathMap& map) { return std::make_unique<LogisticaUpload>(map); });
}

}  // namespace logistics
