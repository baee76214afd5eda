// SincronizarCompra: the purchase requests a device recorded, in one transaction per call: each
// request gets its number, its lines the quantity of the product's last purchase, and one row per
// stock place its lines name.
#include <memory>
#include <string>

#include "db/query.h"
#include "db/sql_text.h"
#include "db/value.h"
#include "purchases/purchases_methods.h"
#include "session/methods.h"
#include "transfer/converters.h"
#include "uploads/upload.h"

namespace purchases {

namespace {

namespace TCompra = transfer::TCompra;
namespace TItensCompra = transfer::TItensCompra;

// Built once on first use and shared by every call. It holds the method name, the log line shown
// at start, the text for a missing list, and the class id the list must have.
const uploads::Description& CompraDescription() {
  static const uploads::Description description{
      "SincronizarCompra", "Criando variáveis para receber solicitações de compra", "Lista compra não associada!",
      transfer::ClassId::TListaCompra};
  return description;
}

// The next sequence value is read back as the column QTD. Each request consumes one value, even if
// its later inserts fail.
constexpr std::string_view kNumero = " SELECT SEQ_SOLICITACAO_COMPRAS.NEXTVAL QTD FROM DUAL ";

constexpr std::string_view kSolicitacao =
    "INSERT INTO SOLICITACAO_COMPRA (   NR_SOLICITACAO,   DATA_SOLICITACAO,   NR_PROCESSO,   SITUACAO,   "
    "CD_OPERADOR,   OBSERVACAO,   AO_MOBILE)  VALUES ( ";

constexpr std::string_view kItem =
    "INSERT INTO ITENS_SOLICITACAO_COMPRA (   NR_SOLICITACAO,   CD_PRODUTO,   QTD_SOLICITADA,   NR_PROCESSO,   "
    "AO_ALTERADO,   CD_ESTOQUE,   NREG,   QTD_ULTIMA_COMPRA)  VALUES ( ";

constexpr std::string_view kEstoques = " SELECT CD_ESTOQUE    FROM ITENS_SOLICITACAO_COMPRA   WHERE NR_SOLICITACAO = ";

constexpr std::string_view kEstoque =
    "INSERT INTO SOLICITACAO_COMPRA_ESTOQUE (  NR_SOLICITACAO,  CD_ESTOQUE)  VALUES (";

// Work relies on Prepare having created QCompra_ first. A single query handles the number, the
// inserts and the stock lookup in turn.
class CompraUpload final : public uploads::Upload {
 public:
  void Prepare(uploads::Context& context) override { QCompra_ = std::make_unique<db::Query>(context.connection()); }

  uploads::Outcome Work(uploads::Context& context, transfer::List& list) override {
    for (const transfer::Record* item : list.items()) {
      const transfer::Record& compra = uploads::Present(item);
      // R, the quoted number, serves as both NR_SOLICITACAO and NR_PROCESSO, here and on every
      // line and stock row.
      Open(std::string(kNumero));
      const std::string numero = db::RenderForDevice(QCompra_->Field("QTD"));
      const std::string R = db::QuotedStr(numero);
      context.Log("Inserindo Compra: " + numero);

      // The device's date text must match 'DD/MM/YYYY HH24:MI:SS', or TO_DATE fails the statement.
      // SITUACAO is 'A' and AO_MOBILE is 'S'.
      Execute(std::string(kSolicitacao) + R + ", " + " TO_DATE(" + db::QuotedStr(compra.Get(TCompra::FData)) +
              ",'DD/MM/YYYY HH24:MI:SS'), " + R + ", " + " 'A', " + db::QuotedStr(compra.Get(TCompra::FCd_Operador)) +
              ", " + db::QuotedStr(compra.Get(TCompra::FObservacao)) + ", " + " 'S')");

      for (const transfer::Record* line : compra.items(TCompra::FItensCompra)) {
        const transfer::Record& itemCompra = uploads::Present(line);
        const std::string produto = db::QuotedStr(itemCompra.Get(TItensCompra::FCd_Produto));
        // The database supplies NREG from SEQ_ITENS_SOL_COMPRA and QTD_ULTIMA_COMPRA from the
        // product code.
        Execute(std::string(kItem) + R + ", " + produto + ", " +
                db::QuotedStr(itemCompra.Get(TItensCompra::FQtd_Solicitada)) + ", " + R + ", " + " 'S', " +
                db::QuotedStr(itemCompra.Get(TItensCompra::FCd_Estoque)) + ", " + " SEQ_ITENS_SOL_COMPRA.NEXTVAL, " +
                " PCK_ESTOQUE.F_RETORNA_QTD_ULTIMA_COMPRA(" + produto + "))");
      }

      // GROUP BY gives one row per distinct stock among this request's lines. For example, lines
      // in stocks 1, 1 and 2 yield two rows.
      Open(std::string(kEstoques) + R + " GROUP BY CD_ESTOQUE ");
      db::Query& QSQL = context.module().QSQL;
      for (const db::Row row : *QCompra_) {
        // The inserts go through the module's QSQL because QCompra_ holds the result being
        // iterated.
        QSQL.Close();
        QSQL.Execute(std::string(kEstoque) + R + ", " + db::QuotedStr(row.Text("CD_ESTOQUE")) + ")");
      }
    }
    // This is reached only when no statement above threw.
    return {true, "Commit - Processo de compra realizada com êxito !"};
  }

 private:
  // The one query is reused, so each statement closes the previous result first.
  void Open(const std::string& sql) {
    QCompra_->Close();
    QCompra_->Open(sql);
  }
  void Execute(const std::string& sql) {
    QCompra_->Close();
    QCompra_->Execute(sql);
  }

  std::unique_ptr<db::Query> QCompra_;
};

}  // namespace

// Each call builds its own CompraUpload, so no query is shared between calls.
void RegisterPurchaseUpload(rpc::Registry& registry) {
  uploads::Publish(registry, "SincronizarCompra", [](session::TServerMethods1& module, rpc::Call& call) {
    CompraUpload upload;
    return rpc::Result::Boolean(uploads::Run(module, call, CompraDescription(), upload));
  });
}

}  // namespace purchases
