// SincronizarEspelho: the blind check of receipts, in one transaction per call: each item's counted
// quantity, and one lot movement per lot of an item, its number typed on the device or generated
// from the ERP's lot mask.
#include <string>

#include "db/query.h"
#include "db/sql_text.h"
#include "session/methods.h"
#include "transfer/converters.h"
#include "uploads/upload.h"
#include "warehouse/warehouse_methods.h"

namespace warehouse {

namespace {

namespace TEspelho_Preenchido = transfer::TEspelho_Preenchido;
namespace TItensEspelho_Preenchido = transfer::TItensEspelho_Preenchido;
namespace TItensEspelho_Lote = transfer::TItensEspelho_Lote;

const uploads::Description& EspelhoDescription() {
  static const uploads::Description description{
      "SincronizarEspelho", "Criando variáveis para receber conferência das entradas de estoque...",
      "Lista Espelho Entrada não associada!",
      transfer::ClassId::TListaEspelho_Preenchido};
  return description;
}

// The item's count; NREG is quoted like every value of the device.
std::string AtualizaItem(const transfer::Record& item) {
  return " UPDATE ITENS_ENTRADA_ESTOQUE SET QTD_ESPELHO = " +
         db::QuotedStr(item.Get(TItensEspelho_Preenchido::FQtd_Produto)) +
         "    WHERE NREG = " + db::QuotedStr(item.Get(TItensEspelho_Preenchido::FNreg));
}

// One lot movement: an entry ('E', 'E') of the receipt's stock place, dated by the check. A generated
// lot keeps no original; a typed one is its own original. DT_VALIDADE only when the lot has one.
std::string InsereLote(const transfer::Record& espelho, const transfer::Record& item, const transfer::Record& lote,
                       const std::string& loteGerado, bool gerado) {
  const std::string nrEntrada = db::QuotedStr(espelho.Get(TEspelho_Preenchido::FNr_Entrada));
  const std::string& validade = lote.Get(TItensEspelho_Lote::FDt_Validade);
  std::string sql =
      " INSERT INTO LOTE_PRODUTO (    CHAVE,    NR_LOTE,    LOTE_ORIGINAL,    CD_PRODUTO,    QUANTIDADE,    TIPO,    "
      "TIPO_MOV,    DATA, ";
  if (!validade.empty()) sql += "   DT_VALIDADE, ";
  sql += "   ID) ";
  sql += " VALUES ( ";
  sql += nrEntrada;
  sql += ", ";
  if (gerado) {
    sql += db::QuotedStr(loteGerado);
    sql += ", ";
    sql += " NULL, ";
  } else {
    sql += db::QuotedStr(lote.Get(TItensEspelho_Lote::FLote));
    sql += ", ";
    sql += db::QuotedStr(lote.Get(TItensEspelho_Lote::FLote));
    sql += ", ";
  }
  sql += db::QuotedStr(item.Get(TItensEspelho_Preenchido::FCd_Produto));
  sql += ", ";
  sql += db::QuotedStr(lote.Get(TItensEspelho_Lote::FQuantidade));
  sql += ", ";
  sql += " 'E', ";
  sql += " 'E', ";
  sql += " TO_DATE(";
  sql += db::QuotedStr(espelho.Get(TEspelho_Preenchido::FData));
  sql += ",'DD/MM/YYYY HH24:MI:SS'), ";
  if (!validade.empty()) {
    sql += " TO_DATE(";
    sql += db::QuotedStr(validade);
    sql += ",'DD/MM/YYYY'), ";
  }
  sql += " (SELECT S.ID FROM ENTRADA_ESTOQUE E, ESTOQUE S WHERE E.NR_ENTRADA = ";
  sql += nrEntrada;
  sql += " AND E.CD_ESTOQUE = S.CD_ESTOQUE))";
  return sql;
}

class EspelhoUpload final : public uploads::Upload {
 public:
  uploads::Outcome Work(uploads::Context& context, transfer::List& list) override {
    db::Query query(context.connection());
    std::string last;  // an empty list commits nothing; its line names no receipt
    for (const transfer::Record* record : list.items()) {
      const transfer::Record& espelho = uploads::Present(record);
      for (const transfer::Record* itemRecord : espelho.items(TEspelho_Preenchido::FItensEspelho_Preenchido)) {
        const transfer::Record& item = uploads::Present(itemRecord);
        query.Close();
        query.Execute(AtualizaItem(item));
        const bool gerado = item.Get(TItensEspelho_Preenchido::FLote_Automatico) == "S";
        for (const transfer::Record* loteRecord : item.items(TItensEspelho_Preenchido::FItensEspelho_Lote)) {
          const transfer::Record& lote = uploads::Present(loteRecord);
          const std::string loteGerado =
              gerado ? F_Gera_Lote(context.module(), item.Get(TItensEspelho_Preenchido::FCd_Produto)) : std::string();
          query.Close();
          query.Execute(InsereLote(espelho, item, lote, loteGerado, gerado));
        }
      }
      last = espelho.Get(TEspelho_Preenchido::FNr_Entrada);
    }
    return {true, "Commit - Entrada " + last + " atualizada com êxito !"};
  }
};

}  // namespace

void RegisterReceiptUpload(rpc::Registry& registry) {
  uploads::Publish(registry, "SincronizarEspelho", [](session::TServerMethods1& module, rpc::Call& call) {
    EspelhoUpload upload;
    return rpc::Result::Boolean(uploads::Run(module, call, EspelhoDescription(), upload));
  });
}

}  // namespace warehouse
