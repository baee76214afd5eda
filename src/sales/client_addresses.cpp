// A client's addresses: the statement, read per client row, and the columns of TEnderecoCliente.
#include "sales/client_addresses.h"

#include "transfer/schema.h"

namespace sales {

// Built once, on the first call, and returned by reference to every list that nests it.
const lists::NestedRows& EnderecoClienteRows() {
  using namespace transfer::TEnderecoCliente;
  // The head stops at "E.CD_CLIENTE = " so that the client's code can follow it. NR_ENDERECO is
  // joined to the street when present, so "Rua A" and "10" give "Rua A, 10". The type's own
  // DS_ENDERECO is renamed DS_TIPO_ENDERECO so it does not clash with the address column.
  static const lists::NestedRows rows{
      .head =
          " SELECT E.NREG,         E.CD_CLIENTE,         CASE           WHEN E.NR_ENDERECO IS NULL THEN "
          "E.DS_ENDERECO           ELSE E.DS_ENDERECO||', '||E.NR_ENDERECO         END DS_ENDERECO,         "
          "E.BAIRRO,         E.CEP,         E.CIDADE,         E.ESTADO,         E.PONTO_REF,         "
          "T.TP_ENDERECO,         T.DS_ENDERECO DS_TIPO_ENDERECO    FROM ENDERECO E,         TIPO_DE_ENDERECO T"
          "   WHERE E.TP_ENDERECO = T.TP_ENDERECO    AND E.CD_CLIENTE = ",
      .keyColumn = "CD_CLIENTE",
      .fields = {{"NREG", FCd_Endereco},
                 {"CD_CLIENTE", FCd_Cliente},
                 {"DS_ENDERECO", FDs_Endereco},
                 {"BAIRRO", FBairro},
                 {"CIDADE", FCidade},
                 {"CEP", FCEP},
                 {"ESTADO", FEstado},
                 {"PONTO_REF", FPonto_Ref},
                 {"TP_ENDERECO", FTp_Endereco},
                 {"DS_TIPO_ENDERECO", FDs_Tipo_Endereco}},
      .into = transfer::TCliente::FEnderecoCliente,
  };
  return rows;
}

}  // namespace sales
