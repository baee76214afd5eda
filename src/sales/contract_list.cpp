// The contract price list: the items that valid client contracts and standard contracts fix for the
// operator's clients, one branch per item type and kind of contract.
#include <vector>

#include "sales/sales_methods.h"
#include "transfer/schema.h"

namespace sales {

namespace {

// What the branches of one item type differ in.
struct ItemType {
  // Opens each branch's select list with the item type's letter, which becomes TIPO_ITEM.
  const char* head;
  std::vector<lists::Fragment> clientTables;
  // Standard-contract branches also read CLIENTE CL, whose NREG_CONTRATO_PADRAO ties each client
  // to its standard contract and whose CD_CLIENTE fills the row.
  std::vector<lists::Fragment> standardTables;
  // Starts the WHERE clause. The product, service and account-plan joins are outer joins (+), so
  // an item with no matching row still appears, while groups use a plain join and drop such items.
  // TO_CHAR compares the codes as text.
  std::vector<lists::Fragment> itemJoin;
  // With the outer join, an unmatched item has a null P.ATIVO, which NVL reads as 'S', so that
  // item is kept.
  bool checksActive;  // products and services left out while inactive
  // Appended only to standard branches; the two spellings used among the types state the same
  // equality.
  const char* standardJoin;
};

// Four types, built once; ContractBody reads them in this order, which fixes the order of the
// branches.
const std::vector<ItemType>& ItemTypes() {
  static const std::vector<ItemType> types{
      {" SELECT 'P' TIPO_ITEM, ",
       {"   FROM ITENS_CONTRATO_CLIENTE I, PRODUTO P, CONTRATO_CLIENTE C "},
       {"   FROM ITENS_CONTRATO_PADRAO I, PRODUTO P, CONTRATO_PADRAO C, CLIENTE CL "},
       {"  WHERE TO_CHAR(I.CD_ITEM) = P.CD_PRODUTO(+) ", "    AND I.TIPO_ITEM = 'P' "},
       true,
       "    AND C.NREG = CL.NREG_CONTRATO_PADRAO "},
      {" SELECT 'S' TIPO_ITEM, ",
       {"   FROM ITENS_CONTRATO_CLIENTE I, SERVICO P, CONTRATO_CLIENTE C "},
       {"   FROM ITENS_CONTRATO_PADRAO I, SERVICO P, CONTRATO_PADRAO C, CLIENTE CL "},
       {"  WHERE TO_CHAR(I.CD_ITEM) = TO_CHAR(P.CD_SERVICO(+)) ", "    AND I.TIPO_ITEM = 'S' "},
       true,
       "    AND CL.NREG_CONTRATO_PADRAO = C.NREG "},
      {" SELECT 'L' TIPO_ITEM, ",
       {"   FROM ITENS_CONTRATO_CLIENTE I, PLANO_CONTAS_PRODUTO P, CONTRATO_CLIENTE C "},
       {"   FROM ITENS_CONTRATO_PADRAO I, ", "        PLANO_CONTAS_PRODUTO  P, ", "        CONTRATO_PADRAO       C, ",
        "        CLIENTE               CL "},
       {"  WHERE I.CD_ITEM = P.CD_PLANO_CONTAS_PRODUTO(+) ", "    AND I.TIPO_ITEM = 'L' "},
       false,
       "    AND CL.NREG_CONTRATO_PADRAO = C.NREG "},
      {" SELECT 'G' TIPO_ITEM, ",
       {"   FROM ITENS_CONTRATO_CLIENTE I, GRUPO G, CONTRATO_CLIENTE C "},
       {"   FROM ITENS_CONTRATO_PADRAO I, GRUPO G, CONTRATO_PADRAO C, CLIENTE CL "},
       {"  WHERE I.CD_ITEM = G.CD_GRUPO ", "    AND I.TIPO_ITEM = 'G' "},
       false,
       "    AND CL.NREG_CONTRATO_PADRAO = C.NREG "},
  };
  return types;
}

// The clients the operator reaches through a mobile-released category; a standard contract tests
// its client's code (CL), with the subquery one blank further in.
std::vector<lists::Fragment> OperatorClients(bool standard) {
  // Inside the subquery the alias C names that subquery's own CLIENTE, not the outer contract C.
  const std::string pad = standard ? " " : "";
  return {standard ? "    AND CL.CD_CLIENTE IN (SELECT C.CD_CLIENTE " : "    AND C.CD_CLIENTE IN (SELECT C.CD_CLIENTE ",
          pad + "                           FROM CATEGORIA_COTACAO_ORCAMENTO CC, ",
          pad + "                                CLIENTE_CATEGORIA_OPERADOR  CO, ",
          pad + "                                OPERADOR                    O, ",
          pad + "                                CLIENTE                     C ",
          pad + "                          WHERE CC.CD_CATEGORIA = CO.CD_CATEGORIA ",
          pad + "                            AND CO.CD_OPERADOR = O.CD_OPERADOR ",
          pad + "                            AND CO.CD_CLIENTE = C.CD_CLIENTE ",
          pad + "                            AND O.CD_OPERADOR = ",
          lists::Quoted("vCd_Operador"),
          pad + "                            AND CO.AO_MOBILE = 'S') "};
}

// The eight branches joined by UNION: per item type, client contracts then standard contracts.
std::vector<lists::Fragment> ContractBody() {
  using Run = std::vector<lists::Fragment>;
  // Starts with a single fragment, the opening of the paged wrapper, and the UNION test below
  // relies on that size of one.
  Run body{" FROM (SELECT ROWNUM LINHA, X.* FROM ("};
  for (const ItemType& type : ItemTypes()) {
    // false comes before true, so each type gives its client-contract branch and then its standard
    // one, for 4 × 2 = 8 branches.
    for (const bool standard : {false, true}) {
      // The date test counts a contract from DATA_INI through DATA_FIM and reads a null DATA_FIM
      // as today, so contracts with no end date stay valid.
      const Run branch = lists::Joined(
          {{type.head, "        C.NREG, ", "        I.CD_ITEM, ", "        I.FORMA_VL, ",
            "        NVL(I.VALOR, 0) VALOR, ", "        C.AO_PERMITE_ALTERACAO_PED, "},
           standard ? Run{"        CL.CD_CLIENTE, ", "        'P' TIPO_CONTRATO "}
                    : Run{"        C.CD_CLIENTE, ", "        'C' TIPO_CONTRATO "},
           standard ? type.standardTables : type.clientTables,
           type.itemJoin,
           {"    AND I.CD_CONTRATO = C.NREG "},
           type.checksActive ? Run{"    AND NVL(P.ATIVO, 'S') = 'S' "} : Run{},
           {"    AND C.DATA_INI <= TRUNC(SYSDATE) ", "    AND NVL(C.DATA_FIM, TRUNC(SYSDATE)) >= TRUNC(SYSDATE) "},
           standard ? Run{type.standardJoin} : Run{},
           OperatorClients(standard)});
      // Before the first branch the body holds only the opening fragment, so size() > 1 puts UNION
      // before every branch except the first. UNION also drops rows that are equal in every
      // column.
      body = lists::Joined({body, body.size() > 1 ? Run{" UNION "} : Run{}, branch});
    }
  }
  // The positions follow the select list: 1 TIPO_ITEM, 2 NREG, 3 CD_ITEM, 4 FORMA_VL, 5 VALOR, 6
  // AO_PERMITE_ALTERACAO_PED, 7 CD_CLIENTE, 8 TIPO_CONTRATO, so the list runs by contract number
  // first.
  return lists::Joined({body,
                        {"  ORDER BY 2 ",
                         // A contract has many items and clients: the other columns, in turn, keep one
                         // order from page to page.
                         ", 1, 3, 7, 8, 4, 5, 6 ", " ) X "}});
}

}  // namespace

// CD_ITEM goes into FCd_Produto for all four item types, and TIPO_ITEM tells them apart. Each log
// line adds " - Item: " and the item's code after the client.
const lists::PagedList& ContratoProdutoList() {
  using namespace transfer::TContratoProduto;
  // Built once, on the first call, by running ContractBody.
  static const lists::PagedList list{
      .listClass = transfer::TListaContratoProduto::Class,
      .body = ContractBody(),
      .keyFilter = lists::KeyFilter("TIPO_ITEM"),
      .fields = {{"TIPO_ITEM", FTipo_Item},
                 {"NREG", FNreg},
                 {"CD_ITEM", FCd_Produto},
                 {"FORMA_VL", FForma_Vl},
                 {"VALOR", FValor},
                 {"AO_PERMITE_ALTERACAO_PED", FAlteraValor},
                 {"CD_CLIENTE", FCd_Cliente},
                 {"TIPO_CONTRATO", FTp_Contrato}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber contrato. Total: ",
              .rowPrefix = "Obtendo Contrato - Cliente: ",
              .nameColumn = "CD_CLIENTE",
              .rowMore = {{" - Item: ", "CD_ITEM"}},
              .closing = "Contratos - Processo Finalizado."},
  };
  return list;
}

}  // namespace sales
