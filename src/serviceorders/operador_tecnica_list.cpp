// GetListaOperadorTecnica: the active mobile operators allowed to appropriate service time.
#include "serviceorders/serviceorders_methods.h"
#include "transfer/schema.h"

namespace serviceorders {

// Builds the list on the first call, as a function-local static, and returns that same object on
// every later call.
const lists::PagedList& OperadorTecnicaList() {
  using namespace transfer::TOperadorTecnica;
  // The body keeps only operators that are mobile, allowed to appropriate service and active. It
  // leaves open the parenthesis after its first FROM, so the key filter that follows must close
  // it.
  static const lists::PagedList list{
      .listClass = transfer::TListaOperadorTecnica::Class,
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (", "        SELECT X.* ", "   FROM (SELECT O.CD_OPERADOR, ",
               "                O.NO_OPERADOR ", "           FROM OPERADOR O ", "          WHERE O.AO_MOBILE = 'S' ",
               "            AND O.APRO_SERVICO = 'S' ", "            AND O.AO_ATIVO = 'S') X ", " ) X "},
      .keyFilter = lists::KeyFilter("CD_OPERADOR"),
      .fields = {{"CD_OPERADOR", FCd_Operador}, {"NO_OPERADOR", FNo_Operador}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber operador da técnica. Total: ",
              .rowPrefix = "Obtendo Operador da técnica: ",
              .nameColumn = "NO_OPERADOR",
              .closing = "Operador - Processo Finalizado."},
  };
  // The reference stays valid for the whole run of the program.
  return list;
}

}  // namespace serviceorders
