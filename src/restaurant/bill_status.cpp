// The two plain calls of the waiter's app: whether a bill or table takes a launch or a client link
// (VerificaStatusComandaMesa), and the closing notice sent through the ERP's messaging procedure
// (SolicitaFechamentoRestaurante).
#include <exception>
#include <string>

#include "db/query.h"
#include "db/sql_text.h"
#include "db/stored_proc.h"
#include "restaurant/restaurant_methods.h"
#include "session/server_methods.h"
#include "utility/utility_methods.h"

namespace restaurant {

namespace {

// Opens the statement on QAux; its first row, if any, is read from there.
const db::Query& Abre(session::TServerMethods1& module, const std::string& sql) {
  module.FDConnection();
  db::Query& QAux = module.QAux;
  QAux.Close();
  QAux.Open(sql);
  return QAux;
}

const db::Query& Comanda(session::TServerMethods1& module, std::string_view vCodigo) {
  return Abre(module, "SELECT * FROM COMANDA WHERE CD_COMANDA = " + db::QuotedStr(vCodigo));
}

}  // namespace

// Only existence, the client link and AO_BLOQUEADA are read: a closed bill has no answer of its
// own, and the block of a bill without a client link is not looked at.
std::string VerificaStatusComandaMesa(session::TServerMethods1& module, std::string_view vTipoMov,
                                      std::string_view vTipo, std::string_view vCodigo) {
  if (vTipoMov == "LANCAMENTO") {
    if (vTipo == "C" || vTipo == "A") {
      const db::Query& comanda = Comanda(module, vCodigo);
      if (comanda.rowCount() == 0) return "Comanda não encontrada";
      if (comanda.row(0).Text("CD_CONTROLE_CLIENTE_REST").empty()) {
        return utility::Checa_Parametro(module, "AO_OBRIGA_VINCULO_COMANDA_CLIENTE", false) == "S"
                   ? "Comanda não vinculada ao cliente"
                   : "";
      }
      return comanda.row(0).Text("AO_BLOQUEADA") == "S" ? "Comanda bloqueada" : "";
    }
    if (vTipo == "M") {
      const db::Query& mesa = Abre(module, "SELECT * FROM LOCAL_REST WHERE CD_LOCAL_REST = " + db::QuotedStr(vCodigo));
      if (mesa.rowCount() == 0) return "Mesa não encontrada";
      return mesa.row(0).Text("AO_BLOQUEADA") == "S" ? "Mesa bloqueada" : "";
    }
    return {};
  }
  if (vTipoMov == "VINCULO") {
    const db::Query& comanda = Comanda(module, vCodigo);
    if (comanda.rowCount() == 0) return "Comanda não encontrada";
    if (!comanda.row(0).Text("CD_CONTROLE_CLIENTE_REST").empty()) return "Comanda já vinculada ao cliente";
    return comanda.row(0).Text("AO_BLOQUEADA") == "S" ? "Comanda bloqueada" : "";
  }
  return {};
}

// No transaction of its own: the procedure runs under the connection's commit behaviour.
bool SolicitaFechamentoRestaurante(session::TServerMethods1& module, std::string_view vCdOperador,
                                   std::string_view vMensagem) {
  try {
    db::StoredProc aviso(module.FDConnection());
    aviso.Prepare("PCK_MOBILE.P_ENVIA_MENSAGEM_AVISO_MOBILE");
    aviso.SetText(1, std::string(vCdOperador));
    aviso.SetText(2, std::string(vMensagem));
    aviso.SetText(4, "CD_OPERADOR_MOBILE_AVISO");
    aviso.Execute();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace restaurant
