// DesignaLogisticaTransportadora: a carrier takes a delivery by a scanned or typed key: a volume's
// barcode, a budget, a counter sale or a delivery code. The designation puts the delivery in the
// carrier's delivery list.
#include <string>

#include "db/query.h"
#include "db/sql_text.h"
#include "lists/fragment.h"
#include "logistics/logistics_methods.h"
#include "session/server_methods.h"

namespace logistics {

namespace {

struct Kind {
  std::string_view tipo;
  std::string_view success;
  std::string_view failure;
};

// "LO" also answers for every kind the key may not have.
constexpr Kind kKinds[] = {
    {"VL", "0Volume designado com sucesso", "1Volume não encontrado para designação"},
    {"OR", "0Orçamento designado com sucesso", "1Orçamento não encontrado para designação"},
    {"VB", "0Venda balcão designado com sucesso", "1Venda balcão não encontrada para designação"},
    {"LO", "0Logística designada com sucesso", "1Logística não encontrada para designação"},
};

const Kind& KindOf(std::string_view vTipo) {
  for (const Kind& kind : kKinds)
    if (kind.tipo == vTipo) return kind;
  return kKinds[3];
}

// The deliveries the key selects. Budgets and counter sales only while pending; a volume's barcode
// or a delivery code whatever the delivery's state.
std::string Selection(std::string_view vTipo, int vSequencia, std::string_view vCodigo) {
  const std::string codigo = db::QuotedStr(vCodigo);
  if (vTipo == "VL") return "SELECT CD_LOGISTICA FROM VOLUME_LOGISTICA WHERE CODIGO_BARRA = " + codigo;
  if (vTipo == "OR") {
    return "SELECT CD_LOGISTICA   FROM LOGISTICA  WHERE TIPO_VENDA = 'O'    AND CD_SEQ = " +
           db::QuotedStr(std::to_string(vSequencia)) + "   AND NR_VENDA = " + codigo + "   AND DT_DESIGNACAO IS NULL " +
           "   AND STATUS = 'P' ";
  }
  if (vTipo == "VB") {
    return "SELECT CD_LOGISTICA   FROM LOGISTICA  WHERE TIPO_VENDA = 'V'    AND CD_SEQ = 0    AND NR_VENDA = " +
           codigo + "   AND DT_DESIGNACAO IS NULL " + "   AND STATUS = 'P' ";
  }
  if (vTipo == "LO") return "SELECT CD_LOGISTICA FROM LOGISTICA WHERE CD_LOGISTICA = " + codigo;
  return {};  // any other kind selects nothing
}

constexpr std::string_view kDesigna = " UPDATE LOGISTICA SET   DT_DESIGNACAO = SYSDATE,    CD_TRANSPORTADORA = ";
constexpr std::string_view kDesignaTail =
    "   STATUS = 'D',    OBS_DESIG = 'Designado através do aplicativo VIMO Logística'  WHERE CD_LOGISTICA IN (";

}  // namespace

std::string DesignaLogisticaTransportadora(session::TServerMethods1& module, std::string_view vCdTransportadora,
                                           std::string_view vChave) {
  // Characters 1-2 the kind, 3-4 a number (a key too short for it fails here, before any statement),
  // 5 on the code.
  const std::string_view vTipo = vChave.substr(0, 2);
  const int vSequencia = lists::StrToInt(vChave.size() > 2 ? vChave.substr(2, 2) : std::string_view());
  const std::string_view vCodigo = vChave.size() > 4 ? vChave.substr(4) : std::string_view();
  const Kind& kind = KindOf(vTipo);
  const std::string selection = Selection(vTipo, vSequencia, vCodigo);

  // A kind none of the four selects nothing: the answer is known without asking the database.
  if (selection.empty()) return std::string(kind.failure);

  // On the session's connection without a transaction of its own: the designation is one statement.
  db::Query QDesigna(module.FDConnection());
  QDesigna.Open(selection);
  if (QDesigna.rowCount() == 0) return std::string(kind.failure);
  QDesigna.Close();
  QDesigna.Execute(std::string(kDesigna) + db::QuotedStr(vCdTransportadora) + ", " + std::string(kDesignaTail) +
                   selection + ")");
  return std::string(kind.success);
}

}  // namespace logistics
