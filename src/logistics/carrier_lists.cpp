// The carrier's reference lists: the carriers (the app's sign-in list), the vehicles of its drivers,
// and the clients and suppliers its designated deliveries go to.
#include "logistics/logistics_methods.h"
#include "sales/client_addresses.h"
#include "transfer/schema.h"

namespace logistics {

// Built once and shared. Only active carriers that have a mobile password are listed, each row
// numbered by ROWNUM as LINHA, the number that pages are cut from.
const lists::PagedList& TransportadoraList() {
  using namespace transfer::TTransportadora;
  // Each field pair maps a selected column to a transfer field, so ABREVIADO_MOBILE arrives in
  // FNo_Abreviado and the count goes into FQtd_Registro. Each row's log line carries the value of
  // NO_TRANSPORTADORA after its prefix.
  static const lists::PagedList list{
      .listClass = transfer::TListaTransportadora::Class,
      .body =
          {
              " FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT T.CD_TRANSPORTADORA, ",
              "        T.NO_TRANSPORTADORA, ",
              "        T.ABREVIADO_MOBILE, ",
              "        T.SENHA_MOBILE, ",
              "        T.AO_PERMITE_DESIGNAR ",
              "   FROM TRANSPORTADORA T ",
              "  WHERE T.ATIVO = 'S' ",
              "  AND SENHA_MOBILE IS NOT NULL ",
              " ) X ",
          },
      .keyFilter = lists::KeyFilter("CD_TRANSPORTADORA"),
      // SENHA_MOBILE is what the app signs the driver in with; the transport's authentication guards it.
      .fields = {{"CD_TRANSPORTADORA", FCd_Transportadora},
                 {"NO_TRANSPORTADORA", FNo_Transportadora},
                 {"ABREVIADO_MOBILE", FNo_Abreviado},
                 {"SENHA_MOBILE", FSenha},
                 {"AO_PERMITE_DESIGNAR", FPermite_Designar}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber transportadora. Total: ",
              .rowPrefix = "Obtendo Transportadora: ",
              .nameColumn = "NO_TRANSPORTADORA",
              .closing = "Transportadora - Processo Finalizado."},
  };
  return list;
}

// One row per driver of the carrier whose vehicle has both a brand and a model row. The joins are
// inner, so a vehicle missing either is left out, and a vehicle assigned to two of the carrier's
// drivers is listed once per driver.
const lists::PagedList& VeiculoTransportadoraList() {
  using namespace transfer::TVeiculoTransportadora;
  // DESCRICAO reads as "<plate> - <brand> <model>". vCd_Transportadora is a placeholder filled
  // with the value of that name when the statement is built.
  static const lists::PagedList list{
      .listClass = transfer::TListaVeiculoTransportadora::Class,
      .body =
          {
              " FROM (SELECT ROWNUM LINHA, X.* ",
              " FROM ( ",
              " SELECT M.CD_TRANSPORTADORA, ",
              "        V.NREG NREG_VEICULO, ",
              "        V.PLACA||' - '||A.DS_MARCA||' '||O.DS_MODELO DESCRICAO ",
              "   FROM MOTORISTA M, ",
              "        VEICULO V, ",
              "        MARCAS A, ",
              "        MODELOS O ",
              " WHERE M.NREG_VEICULO = V.NREG ",
              "   AND V.CD_MARCA = A.CD_MARCA ",
              "   AND V.CD_MODELO = O.CD_MODELO ",
              "   AND M.CD_TRANSPORTADORA = ",
              lists::Quoted("vCd_Transportadora"),
              "   ORDER BY M.CD_TRANSPORTADORA",
              // A carrier's vehicles all tie on the carrier: the vehicle breaks the tie, so that pages
              // numbered anew on each call never swap rows.
              ", V.NREG",
              ")X ",
          },
      .keyFilter = lists::KeyFilter("CD_TRANSPORTADORA"),
      .fields = {{"CD_TRANSPORTADORA", FCd_Transportadora}, {"NREG_VEICULO", FNreg_Veiculo}, {"DESCRICAO", FDescricao}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber Veículos da transportadora. Total: ",
              .rowPrefix = "Obtendo Veículos da transportadora: ",
              .nameColumn = "DESCRICAO",
              .closing = "Veículos da transportadora - Processo Finalizado."},
  };
  // Each vehicle row is logged by its DESCRICAO, not by its code.
  return list;
}

// The clients answer the sales unit's class, so the pair names itself.
const lists::PagedList& ClienteLogisticaList() {
  using namespace transfer::TCliente;
  // A client appears once however many of the carrier's deliveries with STATUS 'D' go to it,
  // through DISTINCT. Rows are ordered by client code before ROWNUM numbers them. NO_CLIENTE is
  // the first name, a space and the surname, and a NULL surname leaves a trailing space because
  // Oracle concatenation treats NULL as empty. Each client carries the nested rows that
  // sales::EnderecoClienteRows describes.
  static const lists::PagedList list{
      .listClass = transfer::TListaCliente::Class,
      .name = "ClienteLogistica",
      .body =
          {
              " FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT DISTINCT C.CD_CLIENTE, ",
              "        C.NO_CLIENTE || ' ' || C.SOBRENOME NO_CLIENTE, ",
              "        C.APELIDO, ",
              "        C.TELEFONE, ",
              "        C.CELULAR, ",
              "        C.EMAIL ",
              "   FROM LOGISTICA      L, ",
              "        TRANSPORTADORA T, ",
              "        CLIENTE        C ",
              "  WHERE L.CD_CLIENTE = C.CD_CLIENTE ",
              "    AND L.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+) ",
              "    AND T.CD_TRANSPORTADORA = ",
              lists::Quoted("vCd_Transportadora"),
              "    AND L.STATUS = 'D' ",
              " ORDER BY C.CD_CLIENTE) X ",
          },
      .keyFilter = lists::KeyFilter("CD_CLIENTE"),
      .fields = {{"CD_CLIENTE", FCd_Cliente},
                 {"NO_CLIENTE", FNome_Cliente},
                 {"APELIDO", FApelido},
                 {"TELEFONE", FTelefone},
                 {"CELULAR", FCelular},
                 {"EMAIL", FEmail}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber clientes. Total: ",
              .rowPrefix = "Obtendo Cliente logística: ",
              .nameColumn = "NO_CLIENTE",
              .closing = "Cliente logística - Processo Finalizado."},
      .nested = {sales::EnderecoClienteRows()},
  };
  return list;
}

// The supplier of a delivery is found by the kind of its source document.
const lists::PagedList& FornecedorLogisticaList() {
  using namespace transfer::TFornecedor;
  // The DECODE picks the supplier by TIPO_VENDA. 'O' reads ORCAMENTO by code and sequence, 'V'
  // reads VENDAS_BALCAO, 'S' reads COTACAO_NEW and 'C' reads COTACAO. 'T' takes the supplier code
  // of the company that owns the transfer's destination stock, and 'SE' takes the delivery
  // client's supplier code. Any other type yields NULL, which matches no supplier, so such a
  // delivery adds no row.
  static const lists::PagedList list{
      .listClass = transfer::TListaFornecedor::Class,
      .name = "FornecedorLogistica",
      .body =
          {
              " FROM (SELECT ROWNUM LINHA, X.* ",
              " FROM ( ",
              "      SELECT DISTINCT F.CD_FORNECEDOR, ",
              "             F.DS_FORNECEDOR, ",
              "             F.TELEFONE, ",
              "             F.CELULAR, ",
              "             F.ENDERECO, ",
              "             F.BAIRRO, ",
              "             F.CEP, ",
              "             F.CIDADE, ",
              "             F.ESTADO ",
              "        FROM FORNECEDOR F, ",
              "      (SELECT DECODE(L.TIPO_VENDA, ",
              "                    'O', ",
              "                    (SELECT X.CD_CLI_FORNECEDOR ",
              "                       FROM ORCAMENTO X ",
              "                      WHERE X.CD_ORCAMENTO = L.NR_VENDA ",
              "                        AND X.CD_SEQUENCIA = L.CD_SEQ), ",
              "                    'V', ",
              "                    (SELECT X.CD_CLI_FORNECEDOR ",
              "                       FROM VENDAS_BALCAO X ",
              "                      WHERE X.NR_VENDA = L.NR_VENDA), ",
              "                    'S', ",
              "                    (SELECT X.CD_CLI_FORNECEDOR ",
              "                       FROM COTACAO_NEW X ",
              "                      WHERE X.CD_COTACAO = L.NR_VENDA), ",
              "                    'C', ",
              "                    (SELECT X.CD_CLI_FORNECEDOR ",
              "                       FROM COTACAO X ",
              "                      WHERE X.CD_COTACAO = L.NR_VENDA), ",
              "                    'T', ",
              "                    (SELECT EMP.CD_FORNECEDOR ",
              "                       FROM TRANSFERENCIA_ESTOQUE X JOIN ESTOQUE EST ON X.CD_ESTOQUE_DESTINO = "
              "EST.CD_ESTOQUE ",
              "                                                    JOIN EMPRESA EMP ON EST.ID = EMP.ID ",
              "                      WHERE X.NR_TRANSFERENCIA = L.NR_VENDA), ",
              "                     'SE', ",
              "                     (SELECT X.CD_FORNECEDOR ",
              "                        FROM CLIENTE X ",
              "                       WHERE X.CD_CLIENTE = L.CD_CLIENTE)) CD_FORNECEDOR ",
              "        FROM LOGISTICA L ",
              "       WHERE L.CD_TRANSPORTADORA = ",
              lists::Quoted("vCd_Transportadora"),
              "         AND L.STATUS = 'D')Y WHERE F.CD_FORNECEDOR = Y.CD_FORNECEDOR ",
              "         ORDER BY 1)X ",
          },
      .keyFilter = lists::KeyFilter("CD_FORNECEDOR"),
      .fields = {{"CD_FORNECEDOR", FCd_Fornecedor},
                 {"DS_FORNECEDOR", FDs_Fornecedor},
                 {"ENDERECO", FEndereco},
                 {"BAIRRO", FBairro},
                 {"CEP", FCEP},
                 {"CIDADE", FCidade},
                 {"ESTADO", FEstado},
                 {"TELEFONE", FTelefone},
                 {"CELULAR", FCelular}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber fornecedor. Total: ",
              .rowPrefix = "Obtendo fornecedor logística: ",
              .nameColumn = "DS_FORNECEDOR",
              .closing = "Fornecedor logística - Processo Finalizado."},
  };
  // Suppliers are made distinct and ordered by their code (ORDER BY 1) before ROWNUM numbers them,
  // so a supplier shared by many deliveries fills one row.
  return list;
}

}  // namespace logistics
