// What the utility methods and the access lists send the ERP.
#include "golden_server.h"

namespace {

using goldentest::Get;
using FoundationGolden = goldentest::GoldenTest;

TEST_F(FoundationGolden, UtilityMethods) {
  // The sequence is created before the calls so that ProximoCodigo reads a sequence that exists on
  // this fresh database. It starts at 7.
  Exec("CREATE SEQUENCE seq_golden START WITH 7");
  // Each call is a GET named "foundation/<Method>", with its arguments percent-encoded into the
  // path. The calls run in this order on one session.
  ExpectGoldenCalls({
      Get("foundation/ProximoCodigo", "ProximoCodigo", {"SEQ_GOLDEN"}),
      // The methods that send the ERP nothing: their files are empty.
      Get("foundation/EchoString", "EchoString", {"eco"}),
      Get("foundation/ReverseString", "ReverseString", {"abc"}),
      Get("foundation/FormataFone", "FormataFone", {"1133334444", "55"}),
      Get("foundation/MudaSQL", "MudaSQL", {"SELECT 1 FROM DUAL", "X"}),
      Get("foundation/RemoveArquivo", "RemoveArquivo", {"Imagem_Mobile/1"}),
      Get("foundation/P_Gera_Log", "P_Gera_Log", {"linha do aparelho"}),
  });
}

// Operator 1 is listed with a principal stock; the lists' statements do not depend on the rows.
TEST_F(FoundationGolden, AccessLists) {
  // Both inserts go in one Exec, separated by a semicolon, and give the lists one active mobile
  // operator and one module.
  Exec(
      "INSERT INTO operador (cd_operador, no_operador, ao_mobile, ao_ativo) VALUES (1, 'Ana', 'S', 'S');"
      "INSERT INTO modulo_mobile (cd_modulo_mobile, descricao) VALUES (1, 'Vendas')");
  // Each list is called with vTipo "T" (count), "I" (rows 1 to 10) and "X" (whole list).
  // GetJSONListaParametro is called with "LOGISTICA", "RESTAURANTE" and a lower-case "logistica",
  // each recorded in its own file.
  ExpectGoldenCalls({
      Get("foundation/GetListaOperador.count", "GetJSONListaOperador", {"15/06/2026", "1", "T", "0", "0"}),
      Get("foundation/GetListaOperador.page", "GetJSONListaOperador", {"15/06/2026", "1", "I", "1", "10"}),
      Get("foundation/GetListaOperador.all", "GetJSONListaOperador", {"15/06/2026", "1", "X", "0", "0"}),
      Get("foundation/GetListaModulo.count", "GetJSONListaModulo", {"15/06/2026", "1", "T", "0", "0"}),
      Get("foundation/GetListaModulo.page", "GetJSONListaModulo", {"15/06/2026", "1", "I", "1", "10"}),
      Get("foundation/GetListaModulo.all", "GetJSONListaModulo", {"15/06/2026", "1", "X", "0", "0"}),
      Get("foundation/GetListaDadosBasico", "GetJSONListaDadosBasico", {"15/06/2026", "1"}),
      Get("foundation/GetListaParametro.logistica", "GetJSONListaParametro", {"LOGISTICA"}),
      Get("foundation/GetListaParametro.restaurante", "GetJSONListaParametro", {"RESTAURANTE"}),
      Get("foundation/GetListaParametro.other", "GetJSONListaParametro", {"logistica"}),
      Get("foundation/GetListaDinamico", "GetJSONListaDinamico", {"15/06/2026", "1"}),
  });
}

}  // namespace
