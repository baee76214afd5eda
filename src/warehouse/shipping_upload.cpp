// SincronizarCotacao_new: the shipping check of service controls, in one transaction per call. Every
// scanned serial number found in stock for the line's company and stock place is moved out to the
// line; then the line's quantity, weight and values are recomputed from the serial numbers bound to
// it, also when none of its scanned numbers was found.
#include <cstdio>
#include <optional>
#include <string>

#include "db/query.h"
#include "db/sql_text.h"
#include "db/stored_proc.h"
#include "db/value.h"
#include "session/methods.h"
#include "transfer/converters.h"
#include "uploads/upload.h"
#include "warehouse/warehouse_methods.h"

namespace warehouse {

namespace {

namespace TCotacao = transfer::TSincronizaConfSaidaCotacao;
namespace TProduto = transfer::TSincronizaConfSaidaProduto;
namespace TNumeros = transfer::TSincronizaConfSaidaNumeros;

const uploads::Description& ConfSaidaDescription() {
  static const uploads::Description description{
      "SincronizarCotacao_new", "Criando variáveis para receber conferência dos números de série...",
      "Lista conferência do número de série não associada!",
      transfer::ClassId::TListaSincronizaConfSaida};
  return description;
}

constexpr std::string_view kTotaisHead =
    "SELECT NVL(SUM(N.PESO),0) PESO,        COUNT(*) QTD,        CASE WHEN SUM(NVL(CB.PESO,0)) > 0 THEN          "
    "NVL(SUM(NVL(CB.VALOR,0) * NVL(CB.PESO,0)),0)         ELSE          ";
// The per-unit share of the line's stored total. A line left without serial numbers by an earlier
// upload holds QUANTIDADE 0 and VL_TOTAL 0: its unit price stands in for the share, where dividing
// by the quantity would fail every later upload naming the line.
constexpr std::string_view kTotaisParte =
    "NVL(SUM(CASE WHEN NVL(PC.QUANTIDADE,0) = 0 THEN NVL(PC.VL_UNITARIO,0) ELSE NVL(PC.VL_TOTAL,0) / PC.QUANTIDADE "
    "END),0)";
constexpr std::string_view kTotaisTail =
    "        END VL_TOTAL  FROM  PECAS_COTACAO_NEW PC,        PRODUTO           P,        NUMERO_DE_SERIE   N,        "
    "CSV_BOBINA        CB  WHERE PC.CD_PRODUTO                 = P.CD_PRODUTO    AND P.AO_CONTROLA_NUMERO_DE_SERIE = "
    "'S'    AND PC.NREG                       = ";

// The server's default decimal text of a number (15 significant digits, decimal comma).
std::string DecimalText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15G", value);
  std::string out(text);
  for (char& c : out)
    if (c == '.') c = ',';
  return out;
}

class ConfSaidaUpload final : public uploads::Upload {
 public:
  void Prepare(uploads::Context& context) override {
    movimento_.emplace(context.connection());
    movimento_->Prepare(kMovimentaNumeroSerie);
  }

  uploads::Outcome Work(uploads::Context& context, transfer::List& list) override {
    db::Connection& connection = context.connection();
    db::Query q1(connection), q2(connection), q3(connection), q4(connection);
    std::string last;  // an empty list commits nothing; its line names no service control
    for (const transfer::Record* record : list.items()) {
      const transfer::Record& cotacao = uploads::Present(record);
      q1.Close();
      q1.Open("SELECT ID FROM COTACAO_NEW WHERE CD_COTACAO = " + db::QuotedStr(cotacao.Get(TCotacao::FCd_Cotacao)));
      const std::string id = FirstText(q1, "ID");
      for (const transfer::Record* lineRecord : cotacao.items(TCotacao::FItensCotacao)) {
        const transfer::Record& linha = uploads::Present(lineRecord);
        q2.Close();
        q2.Open("SELECT CD_ESTOQUE FROM PECAS_COTACAO_NEW WHERE NREG = " + db::QuotedStr(linha.Get(TProduto::FNreg)));
        const std::string estoque = FirstText(q2, "CD_ESTOQUE");
        for (const transfer::Record* numberRecord : linha.items(TProduto::FNumerosSerie)) {
          const transfer::Record& numero = uploads::Present(numberRecord);
          q3.Close();
          q3.Open("SELECT * FROM NUMERO_DE_SERIE N   WHERE N.CD_NUMERO_SERIE = " +
                  db::QuotedStr(numero.Get(TNumeros::FCd_Numero_serie)) + " AND N.ATIVO  = 'S'" +
                  " AND N.ID = " + db::QuotedStr(id) + " AND N.CD_ESTOQUE = " + db::QuotedStr(estoque));
          // A number not in stock here (unknown, out, of another company or stock place) is passed over.
          if (q3.rowCount() > 0) Movimenta(context, q3.row(0), cotacao, linha);
        }
        Totais(context, q4, linha);
      }
      last = cotacao.Get(TCotacao::FCd_Cotacao);
    }
    return {true, "Commit - Controle de serviço " + last + " atualizada com êxito !"};
  }

 private:
  static std::string FirstText(const db::Query& query, std::string_view column) {
    return query.rowCount() == 0 ? std::string() : query.row(0).Text(column);
  }

  void Movimenta(uploads::Context& context, const db::Row& serie, const transfer::Record& cotacao,
                 const transfer::Record& linha) {
    const std::string& operador = cotacao.Get(TCotacao::FCd_Operador);
    const MovimentoNumeroSerie values{serie.Text("NREG"),
                                      "S",
                                      serie.Text("ID"),
                                      serie.Text("CD_ESTOQUE"),
                                      serie.Text("CD_CLIENTE"),
                                      serie.Text("CHAVE"),
                                      serie.Text("SEQUENCIA"),
                                      serie.Text("TIPO"),
                                      operador,
                                      "Saída pelo Controle de Serviço Nr: " + cotacao.Get(TCotacao::FCd_Cotacao),
                                      serie.Text("NR_LOTE"),
                                      serie.Text("NREG_CONF"),
                                      serie.Text("CD_ITENS_PROD"),
                                      serie.Text("NREG_ENDERECAMENTO"),
                                      serie.Text("NREG_ENDERECAMENTO_SAIDA"),
                                      operador,
                                      linha.Get(TProduto::FNreg),
                                      linha.Get(TProduto::FSequencia)};
    F_Movimenta_Numero_de_Serie(context, *movimento_, values);  // a refused move is logged there
  }

  // The line's count, weight and value from the serial numbers bound to it, written back.
  static void Totais(uploads::Context& context, db::Query& q4, const transfer::Record& linha) {
    const std::string nreg = db::QuotedStr(linha.Get(TProduto::FNreg));
    std::string select(kTotaisHead);
    select += kTotaisParte;
    select += kTotaisTail;
    select += nreg;
    select += "   AND N.CHAVE_DEST_CTL              = PC.NREG ";
    select += "   AND SEQ_DEST_CTL                  = PC.CD_SEQUENCIA ";
    select += "   AND N.CD_NUMERO_SERIE             = CB.LOTE_PI(+) ";
    context.Log("------------SELECT ------------------------------------------------------");
    context.Log(select);
    context.Log("------------------------------------------------------------------------");
    q4.Close();
    q4.Open(select);
    const db::Value& qtd = q4.Field("QTD");
    const db::Value& total = q4.Field("VL_TOTAL");
    std::string update = "UPDATE PECAS_COTACAO_NEW   SET QUANTIDADE = " + db::QuotedStr(db::RenderForDevice(qtd)) +
                         " ,PESO_TOTAL     = " + db::QuotedStr(db::RenderForDevice(q4.Field("PESO"))) +
                         " ,VL_TOTAL       = " + db::QuotedStr(db::RenderForDevice(total));
    if (db::AsFloat(qtd) > 0) {
      update += " ,VL_UNITARIO    = ";
      update += db::QuotedStr(DecimalText(db::AsFloat(total) / db::AsFloat(qtd)));
    }
    update += " WHERE NREG      = ";
    update += nreg;
    context.Log("------------UPDATE ------------------------------------------------------");
    context.Log(update);
    context.Log("------------------------------------------------------");
    q4.Close();
    q4.Execute(update);
  }

  std::optional<db::StoredProc> movimento_;
};

}  // namespace

void RegisterShippingUpload(rpc::Registry& registry) {
  uploads::Publish(registry, "SincronizarCotacao_new", [](session::TServerMethods1& module, rpc::Call& call) {
    ConfSaidaUpload upload;
    return rpc::Result::Boolean(uploads::Run(module, call, ConfSaidaDescription(), upload));
  });
}

}  // namespace warehouse
