// RetornaCodigoFornecedor: the supplier of the record a supplier photo belongs to, one statement per
// kind of record.
#include <string>

#include "db/query.h"
#include "db/sql_text.h"
#include "purchases/purchases_methods.h"

namespace purchases {

namespace {

struct Lookup {
  std::string_view tipo;
  std::string_view statement;  // followed by the code, quoted
};

// Types are matched exactly, case included. Any type that is neither listed here nor SERVTER falls
// to the collection statement.
constexpr Lookup kLookups[] = {
    {"ENTRADA", "SELECT CD_FORNECEDOR FROM ENTRADA_ESTOQUE WHERE NR_ENTRADA = "},
    {"COPAGAR", "SELECT CD_FORNECEDOR FROM CONTAS_PAGAR WHERE NR_CONTA = "},
    {"FORNECE", "SELECT CD_FORNECEDOR FROM FORNECEDOR WHERE CD_FORNECEDOR = "},
};

// Any other type is a collection.
constexpr std::string_view kColeta =
    "SELECT FCC.CD_FORNECEDOR   FROM COLETA C LEFT JOIN FORNECEDOR_COLETA FCC ON FCC.CD_COLETA = C.CD_COLETA        "
    "         LEFT JOIN FORNECEDOR FORN ON FCC.CD_FORNECEDOR = FORN.CD_FORNECEDOR  WHERE C.CD_COLETA = ";

constexpr std::string_view kServicoTerceiro =
    "SELECT CD_FORNECEDOR FROM SERVICO_TERCEIRO ST JOIN FORNECEDOR_SERV_TERCEIRO F ON ST.CD_SERVICO_TER = "
    "F.CD_SERVICO_TER  WHERE ST.CD_SERVICO_TER = ";

// Builds the statement with the code quoted by db::QuotedStr. For SERVTER, "12;34" gives service
// '12' and supplier '34' and keeps one row. With no ';' the whole code is the service and the
// supplier part is empty.
std::string Statement(std::string_view vTipo, std::string_view vCodigo) {
  if (vTipo == "SERVTER") {
    const std::size_t separator = vCodigo.find(';');
    const std::string_view servico = vCodigo.substr(0, separator);
    const std::string_view fornecedor =
        separator == std::string_view::npos ? std::string_view() : vCodigo.substr(separator + 1);
    return std::string(kServicoTerceiro) + db::QuotedStr(servico) +
           " AND F.CD_FORNECEDOR = " + db::QuotedStr(fornecedor) + " AND ROWNUM = 1";
  }
  for (const Lookup& lookup : kLookups) {
    if (lookup.tipo == vTipo) return std::string(lookup.statement) + db::QuotedStr(vCodigo);
  }
  return std::string(kColeta) + db::QuotedStr(vCodigo);
}

}  // namespace

// Closes and reopens the caller's QAux, so QAux is left open on this statement. Only the first row
// is read, and no row gives an empty string.
std::string RetornaCodigoFornecedor(db::Query& QAux, std::string_view vTipo, std::string_view vCodigo) {
  QAux.Close();
  QAux.Open(Statement(vTipo, vCodigo));
  return QAux.rowCount() == 0 ? std::string() : QAux.row(0).Text("CD_FORNECEDOR");
}

}  // namespace purchases
