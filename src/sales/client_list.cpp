// The client list: the operator's clients in mobile-released categories and the final consumer,
// each with its addresses and contacts.
#include "sales/client_addresses.h"
#include "sales/sales_methods.h"
#include "transfer/schema.h"

namespace sales {

namespace {

const lists::NestedRows& ContatoClienteRows() {
  using namespace transfer::TContatoCliente;
  static const lists::NestedRows rows{
      .head =
          " SELECT NREG CD_CONTATO,         CD_CLIENTE,         NO_CONTATO,         TELEFONE,         RAMAL,"
          "         EMAIL    FROM CONTATO   WHERE CD_CLIENTE = ",
      .keyColumn = "CD_CLIENTE",
      .fields = {{"CD_CONTATO", FCd_Contato},
                 {"CD_CLIENTE", FCd_Cliente},
                 {"NO_CONTATO", FNo_Contato},
                 {"TELEFONE", FTelefone},
                 {"RAMAL", FRamal},
                 {"EMAIL", FEmail}},
      .into = transfer::TCliente::FContatoCliente,
  };
  return rows;
}

// The client's columns, the same in the operator's clients and in the final consumer's row.
std::vector<lists::Fragment> ClientColumns() {
  return {"        C.CD_CLIENTE, ", "        C.NO_CLIENTE||' '||C.SOBRENOME NOME_CLIENTE, ",
          "        C.APELIDO, ",    "        C.CPF, ",
          "        C.TELEFONE, ",   "        C.CELULAR, ",
          "        C.EMAIL, "};
}

// Its price table and discount limit, likewise.
std::vector<lists::Fragment> PriceColumns() {
  return {"        C.TAB_PRECO_UTIL, ", "        NVL(TC.LIMITE_DESCONTO_PECAS,0) LIMITE_DESCONTO "};
}

}  // namespace

const lists::PagedList& ClienteList() {
  using namespace transfer::TCliente;
  static const lists::PagedList list{
      .listClass = transfer::TListaCliente::Class,
      .body = lists::Joined(
          {{" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT CC.CD_CATEGORIA, ", "        CC.DS_CATEGORIA, ",
            "        CO.CD_OPERADOR, "},
           ClientColumns(),
           {"        'N' CONSUMIDOR_FINAL, "},
           PriceColumns(),
           {"   FROM CATEGORIA_COTACAO_ORCAMENTO CC, ", "        CLIENTE_CATEGORIA_OPERADOR  CO, ",
            "        OPERADOR                    O, ", "        CLIENTE                     C, ",
            "        TIPO_DE_CLIENTE             TC ", "  WHERE CC.CD_CATEGORIA = CO.CD_CATEGORIA ",
            "    AND CO.CD_OPERADOR  = O.CD_OPERADOR ", "    AND CO.CD_CLIENTE   = C.CD_CLIENTE ",
            "    AND C.TP_CLIENTE = TC.TP_CLIENTE ", "    AND O.CD_OPERADOR   = ", lists::Quoted("vCd_Operador"),
            "    AND CO.AO_MOBILE    = 'S' ", "  UNION ", "  SELECT -1 CD_CATEGORIA, ",
            "         'CONSUMIDOR FINAL' DS_CATEGORIA , ", lists::Bare("vCd_Operador"), " CD_OPERADOR, "},
           ClientColumns(),
           {"        'S' CONSUMIDOR_FINAL, "},
           PriceColumns(),
           {"   FROM CLIENTE C, ", "        TIPO_DE_CLIENTE TC ",
            "  WHERE C.CD_CLIENTE = F_VERIFICA_PARAMETRO('COD_CLIENTE_CONSUMIDOR') ",
            "    AND C.TP_CLIENTE = TC.TP_CLIENTE ", " ORDER BY 4 ",
            // A client reached through several categories has one row per category: the category
            // breaks the tie, so that pages numbered anew on each call never swap such rows.
            ", 1, 2 ", " ) X "}}),
      .keyFilter = lists::KeyFilter("CD_CLIENTE"),
      .fields = {{"CD_CLIENTE", FCd_Cliente},
                 {"CD_CATEGORIA", FCd_Categoria},
                 {"DS_CATEGORIA", FDs_Categoria},
                 {"NOME_CLIENTE", FNome_Cliente},
                 {"APELIDO", FApelido},
                 {"CPF", FCPF},
                 {"TELEFONE", FTelefone},
                 {"CELULAR", FCelular},
                 {"EMAIL", FEmail},
                 {"CONSUMIDOR_FINAL", FConsumidorFinal},
                 {"TAB_PRECO_UTIL", FTabela_Preco},
                 {"LIMITE_DESCONTO", FLimite_Desconto}},
      .countField = FQtd_Registro,
      // The count line says "produtos": the devices' logs have always read so.
      .log = {.countPrefix = "Preparando para receber produtos. Total: ",
              .rowPrefix = "Obtendo Cliente: ",
              .nameColumn = "NOME_CLIENTE",
              .closing = "Cliente - Processo Finalizado."},
      .nested = {EnderecoClienteRows(), ContatoClienteRows()},
  };
  return list;
}

}  // namespace sales
