// AtualizaValoresTabelas: the totals statements of quotations, counter sales and budgets, and the
// header columns each document kind recomputes from them.
#include <cmath>
#include <string>

#include "db/query.h"
#include "db/sql_text.h"
#include "orders/orders.h"

namespace orders {

namespace {

// Joins with "\n" between items and none at the end; empty items become blank lines in the SQL
// text.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    if (!text.empty()) text += "\n";
    text += line;
  }
  return text;
}

// Built once on first call; initialization of a function-local static is thread-safe in C++.
const std::string& QTotalServicoCotacao() {
  static const std::string text =
      Lines({"SELECT", "     SUM(SC.VL_TOTAL - SC.VL_DESCONTO) SERVICOS,",
             "     SUM(ROUND(NVL(SC.VL_ACRESCIMO,0),2)) VL_ACRESCIMO", "", "FROM", "     SERVICOS_COTACAO SC", "WHERE ",
             "     SC.CD_COTACAO = :COD", "     AND SC.ITEM_REJEITADO = 'N'"});
  return text;
}

// Same as the quotation query, but with no filter on rejected items.
const std::string& QTotalServicoOrcamento() {
  static const std::string text = Lines({"SELECT", "     SUM(SC.VL_TOTAL - SC.VL_DESCONTO) SERVICOS,",
                                         "     SUM(ROUND(NVL(SC.VL_ACRESCIMO,0),2)) VL_ACRESCIMO", "", "FROM",
                                         "     SERVICOS_ORCAMENTO SC", "WHERE ", "     SC.CD_ORCAMENTO = :COD"});
  return text;
}

// One product totals query: the three differ only in these.
struct ProductTotals {
  // Table of item lines, aliased PC in the query.
  std::string_view lineTable;
  // Must bind :COD, which Totals supplies.
  std::string_view filter;
  std::string_view rejected;  // empty: no filter
  // Name of the quantity column on the line table.
  std::string_view quantity;
  // Quotations and budgets both use "COT".
  std::string_view kind;  // composed items' TIPO_VENDA
  bool counterSale;       // PECAS_ACRES by the counter sale's formula
};

// Wraps x in PCK_UTILITARIOS.F_ROUND_ABNT to two decimals; nested calls round at every step they
// wrap.
std::string R(const std::string& x) { return "PCK_UTILITARIOS.F_ROUND_ABNT(" + x + ", 2, 'S')"; }

std::string ProductTotalsText(const ProductTotals& t) {
  // The unit price is VL_INFO_AGENCIAMENTO when it is nonzero, otherwise VL_UNITARIO.
  const std::string u =
      "DECODE(NVL(PC.VL_INFO_AGENCIAMENTO, 0), 0, NVL(PC.VL_UNITARIO, 0), NVL(PC.VL_INFO_AGENCIAMENTO, 0))";
  const std::string q = "NVL(PC." + std::string(t.quantity) + ", 0)";
  // For composed products (TIPO_COMPOSICAO 'C'), a value comes from the sum over
  // ITENS_VENDA_COMPOSTO rows of that line and kind, not from the line itself.
  auto composed = [&](std::string_view column) {
    return "(SELECT " + R("SUM(NVL(I." + std::string(column) + ", 0))") +
           " FROM ITENS_VENDA_COMPOSTO I WHERE I.TIPO_VENDA = '" + std::string(t.kind) +
           "' AND I.NREG_PECAS = PC.NREG)";
  };
  auto tax = [&](std::string_view column) {
    return R("SUM(NVL(CASE WHEN PT.TIPO_COMPOSICAO <> 'C' THEN NVL(PC." + std::string(column) + ", 0) ELSE " +
             composed(column) + " END, 0))");
  };
  // Like tax, but a line counts only when its flag column is 'S'; otherwise it adds 0.
  auto relief = [&](std::string_view flag, std::string_view column) {
    return R("SUM(NVL(CASE WHEN PT.TIPO_COMPOSICAO <> 'C' THEN (CASE WHEN PC." + std::string(flag) +
             " = 'S' THEN NVL(PC." + std::string(column) + ", 0) ELSE 0 END) ELSE (CASE WHEN PC." + std::string(flag) +
             " = 'S' THEN " + composed(column) + " ELSE 0 END) END, 0))");
  };
  const std::string discount = R("NVL(PC.VL_DESCONTO, 0)");
  // Counter sales use VL_UNITARIO, round the line value, then subtract the discount and add the
  // surcharge, with the SUM left unrounded. The others use u, add the surcharge inside the line
  // rounding, subtract the discount and round the SUM. Unit 10, quantity 3, discount 2 and
  // surcharge 1 give 29 either way; only rounding and the price column differ.
  const std::string withSurcharge =
      t.counterSale
          ? "SUM(" + R(R("NVL(PC.VL_UNITARIO, 0) * " + q) + " - " + discount + " + NVL(PC.VL_ACRESCIMO, 0)") + ")"
          : R("SUM(" + R("(" + u + " * " + q + ") + NVL(PC.VL_ACRESCIMO, 0)") + " - " + discount + ")");
  std::string text = "SELECT " + R("SUM(" + R(u + " * " + q) + " - " + discount + ")") + " PECAS, ";
  text += withSurcharge + " PECAS_ACRES, ";
  text += R("SUM(" + R(u + " * " + q) + ")") + " PECAS_BRUTO, ";
  text += R("SUM(NVL(PC.VL_DESCONTO, 0))") + " DESCONTO, ";
  text += R("SUM(NVL(PC.VL_AGENCIAMENTO, 0))") + " AGENCIAMENTO, ";
  text += R("SUM(NVL(PC.VL_ACRESCIMO, 0))") + " VL_ACRESCIMO, ";
  text += "SUM(NVL(PESO_TOTAL, 0)) PESO, ";
  text += tax("VL_ICMS_SUB") + " VL_ICMS_SUB, ";
  text += tax("VL_IPI") + " VL_IPI, ";
  text += relief("AO_ICMS_ZF", "VL_ICMS") + " VL_ICMS_ZF, ";
  text += relief("AO_PIS_ZF", "VL_PIS") + " VL_PIS_ZF, ";
  text += relief("AO_COFINS_ZF", "VL_COFINS") + " VL_COFINS_ZF, ";
  text += tax("VL_ICMS_SUB_POBR") + " VL_ICMS_SUB_POBR, ";
  text += tax("VL_ICMS_SUB_RET_POBR") + " VL_ICMS_SUB_RET_POBR";
  // The inner join drops lines whose product is missing from PRODUTO.
  text += " FROM " + std::string(t.lineTable) + " PC INNER JOIN PRODUTO PT ON PC.CD_PRODUTO = PT.CD_PRODUTO WHERE " +
          std::string(t.filter);
  // Counter sales pass an empty rejected filter, so all their lines count.
  if (!t.rejected.empty()) text += " AND " + std::string(t.rejected);
  return text;
}

const std::string& QTotalProdutoCotacao() {
  static const std::string text = ProductTotalsText(
      {"PECAS_COTACAO", "PC.CD_COTACAO = :COD", "PC.ITEM_REJEITADO = 'N'", "QUANTIDADE", "COT", false});
  return text;
}
const std::string& QTotalProdutoVB() {
  static const std::string text =
      ProductTotalsText({"ITENS_VENDA_BALCAO", "PC.NR_VENDA = :COD", "", "QTD_PRODUTO", "VB", true});
  return text;
}
const std::string& QTotalProdutoOrcamento() {
  static const std::string text = ProductTotalsText(
      {"PECAS_ORCAMENTO", "PC.CD_ORCAMENTO = :COD", "PC.ITEM_REJEITADO = 'N'", "QUANTIDADE", "COT", false});
  return text;
}

// One totals row, every value read as a floating-point number (null gives 0).
class Totals {
 public:
  // The query runs as soon as the object is built.
  Totals(db::Connection& connection, const std::string& text, const db::Params& params) : query_(connection) {
    query_.Open(text, params);
  }
  // With no row, every column reads 0, so a document without items posts zero totals.
  double operator[](std::string_view column) const {
    return query_.rowCount() == 0 ? 0.0 : db::AsFloat(query_.Field(column));
  }

 private:
  db::Query query_;
};

// VerificaValorFrete: a collection by the client ('C') takes the freight off, any other type adds it.
double VerificaValorFrete(double frete, std::string_view tipoColetaRec) {
  // The sign of the stored freight is ignored: 15 or -15 gives -15 for 'C' and 15 for any other
  // type, including empty.
  return tipoColetaRec == "C" ? -std::fabs(frete) : std::fabs(frete);
}

// Writes each value as a named parameter called after its column, e.g. "UPDATE T SET A = :A, B =
// :B WHERE K = " followed by the quoted code. An empty values list would leave SET with nothing
// after it.
void Post(db::Connection& connection, std::string_view table, std::string_view key, const std::string& vCodigo,
          std::initializer_list<std::pair<std::string_view, double>> values) {
  std::string text = "UPDATE " + std::string(table) + " SET ";
  db::Params params;
  bool first = true;
  for (const auto& [column, value] : values) {
    text += (first ? "" : ", ") + std::string(column) + " = :" + std::string(column);
    params.Set(column, db::Value::Float(value));
    first = false;
  }
  text += " WHERE " + std::string(key) + " = " + db::QuotedStr(vCodigo);
  db::Query(connection).Execute(text, params);
}

}  // namespace

// Rounds to cents with nearbyint, whose default rounding mode sends ties to even: 12.344 gives
// 12.34 and 12.346 gives 12.35.
double RoundTo2(double value) { return std::nearbyint(value * 100.0) / 100.0; }

void AtualizaValoresTabelas(db::Connection& connection, std::string_view vTipo, std::string_view vCodigoView) {
  const std::string vCodigo(vCodigoView);
  // Any type other than C, V or O returns without reading or writing anything.
  if (vTipo != "C" && vTipo != "V" && vTipo != "O") return;
  // The totals queries bind the code as an integer, while the header query and the UPDATE match it
  // as quoted text.
  const db::Params cod{{"COD", db::Value::Integer(db::AsInteger(db::Value::Text(vCodigo)))}};
  db::Query QMovimentacaoPedido(connection);

  // Counter sales have no services, and their freight is added as stored, with no collection-type
  // sign.
  if (vTipo == "V") {
    QMovimentacaoPedido.Open("SELECT * FROM VENDAS_BALCAO WHERE NR_VENDA = " + db::QuotedStr(vCodigo));
    // Header columns read 0 when the document row is missing.
    auto header = [&](std::string_view c) {
      return QMovimentacaoPedido.rowCount() ? db::AsFloat(QMovimentacaoPedido.Field(c)) : 0.0;
    };
    const Totals produtos(connection, QTotalProdutoVB(), cod);
    Post(connection, "VENDAS_BALCAO", "NR_VENDA", vCodigo,
         {{"VL_TOTAL_LIQUIDO",
           RoundTo2(produtos["PECAS_ACRES"] + header("VL_FRETE") + produtos["VL_ICMS_SUB"] +
                    produtos["VL_ICMS_SUB_POBR"] + produtos["VL_ICMS_SUB_RET_POBR"] + produtos["VL_IPI"] -
                    produtos["VL_ICMS_ZF"] - produtos["VL_PIS_ZF"] - produtos["VL_COFINS_ZF"])},
          {"VL_TOTAL_PECAS", produtos["PECAS_BRUTO"]},
          {"VL_TOTAL_DESCONTO", header("DESCONTO") + produtos["DESCONTO"]},
          {"VL_TOTAL_ACRESCIMO", produtos["VL_ACRESCIMO"]}});
    return;
  }

  const bool quotation = vTipo == "C";
  const std::string_view table = quotation ? "COTACAO" : "ORCAMENTO";
  const std::string_view key = quotation ? "CD_COTACAO" : "CD_ORCAMENTO";
  QMovimentacaoPedido.Open("SELECT * FROM " + std::string(table) + " WHERE " + std::string(key) + " = " +
                           db::QuotedStr(vCodigo));
  auto header = [&](std::string_view c) {
    return QMovimentacaoPedido.rowCount() ? db::AsFloat(QMovimentacaoPedido.Field(c)) : 0.0;
  };
  const Totals produtos(connection, quotation ? QTotalProdutoCotacao() : QTotalProdutoOrcamento(), cod);
  const Totals servicos(connection, quotation ? QTotalServicoCotacao() : QTotalServicoOrcamento(), cod);
  // Only quotations send the freight through VerificaValorFrete; budgets add it as stored. A
  // missing header row gives freight 0 in both cases.
  const double frete =
      quotation ? VerificaValorFrete(header("VL_FRETE"), QMovimentacaoPedido.rowCount()
                                                             ? QMovimentacaoPedido.row(0).Text("TIPO_COLETA_REC")
                                                             : std::string())
                : header("VL_FRETE");
  // Example: PECAS_ACRES 100, SERVICOS 50, freight -10 from a client collection, service surcharge
  // 2, IPI 5 and no other taxes give VL_TOTAL_LIQUIDO 147. Product and service surcharges are
  // posted to separate columns here.
  Post(connection, table, key, vCodigo,
       {{"VL_TOTAL_LIQUIDO",
         RoundTo2(produtos["PECAS_ACRES"] + servicos["SERVICOS"] + frete + servicos["VL_ACRESCIMO"] +
                  produtos["VL_ICMS_SUB"] + produtos["VL_ICMS_SUB_POBR"] + produtos["VL_ICMS_SUB_RET_POBR"] +
                  produtos["VL_IPI"] - produtos["VL_ICMS_ZF"] - produtos["VL_PIS_ZF"] - produtos["VL_COFINS_ZF"])},
        {"VL_TOTAL_PECAS", produtos["PECAS_BRUTO"]},
        {"VL_TOTAL_DESCONTO", header("DESCONTO") + produtos["DESCONTO"]},
        {"VL_TOTAL_PRODUTO_ACRESCIMO", produtos["VL_ACRESCIMO"]},
        {"VL_TOTAL_SERVICO_ACRESCIMO", servicos["VL_ACRESCIMO"]},
        {"VL_TOTAL_SERVICOS", servicos["SERVICOS"]}});
}

}  // namespace orders
