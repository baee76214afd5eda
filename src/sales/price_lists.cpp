// The price lists: the price tables valid today for the operator, and the quantity tiers of the
// products sold by tiers with each tier's unit price as the database computes it.
#include "sales/sales_methods.h"
#include "transfer/schema.h"

namespace sales {

namespace {

// Per product, ordered by quantity: each tier up to the next one's quantity minus one (999999 for
// the last), priced by PCK_VENDA.F_CALCULA_VENDA_PRODUTO from the product's margin.
constexpr const char* kTiers =
    " SELECT PE.NREG CD_ESCALONADO,         PE.CD_PRODUTO,         PE.QUANTIDADE QTD_MINIMA,         NVL("
    "LEAD(PE.QUANTIDADE - 1) OVER(ORDER BY PE.QUANTIDADE), '999999') QTD_MAXIMA,         CASE WHEN PE.TIP"
    "O_DESCONTO = 'M' THEN           NVL(PCK_VENDA.F_CALCULA_VENDA_PRODUTO(P.CD_PRODUTO,                 "
    "                                 (P.PC_MARGEM -                                                  (P."
    "PC_MARGEM *                                                  PE.VL_PERCENTUAL / 100)),              "
    "                                    NULL,                                                  V_ID => N"
    "VL(PE.ID,                                                  (SELECT ID                               "
    "                      FROM OPERADOR_EMPRESA                                                    WHERE"
    " CD_OPERADOR = 1                                                     AND PADRAO = 'S'))),           "
    " 0)         ELSE           NVL(PCK_VENDA.F_CALCULA_VENDA_PRODUTO(P.CD_PRODUTO,                      "
    "                            P.PC_MARGEM,                                                  NULL,     "
    "                                             V_ID => NVL(PE.ID,                                     "
    "                        (SELECT ID                                                                FR"
    "OM OPERADOR_EMPRESA                                                               WHERE CD_OPERADOR "
    "= 1                                                                AND PADRAO = 'S')),              "
    "                                    V_VL_DESC_SOBRE_VL_VENDA => VL_PERCENTUAL),            0)       "
    "   END VL_VENDA_ESCALONADO     FROM PRODUTO_ESCALONADO PE, PRODUTO P   WHERE P.CD_PRODUTO = PE.CD_PR"
    "ODUTO     AND P.ATIVO = 'S'     AND P.CD_PRODUTO = ";

}  // namespace

// Price tables from V_TABELA_PRECOS in force on the date lists::Today() gives, read with the mask
// DD/MM/RRRR. A table with no VIGENCIA_FIM counts as ending 360 days from now, and only tables
// whose AO_NFISCAL starts with 'S' pass. The list is built once, on the first call.
const lists::PagedList& Tabela_PrecoList() {
  using namespace transfer::TTabela_Preco;
  // The lookup reads the operator's SUPERVISAO, NIVEL_APROVACAO and CD_CATEGORIA, and the body
  // then uses them. An operator whose SUPERVISAO is 'N' sees only tables without supervision.
  // Otherwise, with level 2 the operator sees tables of level 0, 1 or 2, and a null table level
  // counts as 0. Only tables of the operator's category pass. When the AO_UTILIZA_TABELA_PRECO
  // parameter is not 'S' (null counts as 'N'), the list is empty for every operator. COD_TABELA is
  // CD_TABELA_ITEM under another name, and it names each row in the log.
  static const lists::PagedList list{
      .listClass = transfer::TListaTabela_Preco::Class,
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT S.CD_TABELA_ITEM COD_TABELA, ", "        S.AO_VL_CUSTO, ",
               "        S.LUCRO_PRODUTO, ", "        S.NREG_ITENS, ", "        S.CD_TABELA_VENDAS, ",
               "        S.CD_GRUPO, ", "        S.CD_CATEGORIA, ", "        S.SUPERVISAO, ",
               "        S.NIVEL_APROVACAO, ", "        S.COR ", "   FROM V_TABELA_PRECOS S ", " WHERE TO_DATE(",
               lists::Today(), ",'DD/MM/RRRR') BETWEEN VIGENCIA_INI AND NVL(VIGENCIA_FIM, SYSDATE + 360) ",
               "   AND S.AO_NFISCAL LIKE 'S%' ",
               // The operator's rights, from the lookup. A supervisor's approval level is spliced as a
               // checked number: a level that is none refuses the call before the list runs.
               lists::IfEquals("SUPERVISAO", "N", {" AND NVL(S.SUPERVISAO,'N') = 'N'"},
                               {" AND NVL(S.NIVEL_APROVACAO, 0) <= ", lists::Bare("NIVEL_APROVACAO")}),
               " AND S.CD_CATEGORIA = ", lists::Quoted("CD_CATEGORIA"),
               " AND NVL(F_VERIFICA_PARAMETRO('AO_UTILIZA_TABELA_PRECO'),'N') = 'S' ", " ORDER BY S.CD_TABELA_ITEM ",
               // Several items of one table keep one order from page to page.
               ", S.NREG_ITENS ", " ) X "},
      .keyFilter = lists::KeyFilter("CD_GRUPO"),
      .fields = {{"AO_VL_CUSTO", FAo_Vl_Custo},
                 {"LUCRO_PRODUTO", FLucro_Produto},
                 {"NREG_ITENS", FNreg_Itens},
                 {"COD_TABELA", FCd_Tabela},
                 {"CD_GRUPO", FCd_Grupo},
                 {"CD_CATEGORIA", FCd_Categoria},
                 {"SUPERVISAO", FSupervisao},
                 {"NIVEL_APROVACAO", FNivel_Aprovacao},
                 {"COR", FCor}},
      .countField = FQtd_Registro,
      .log = {.opening = {lists::WithArgument("Inicializando tabela preço - Data: ", "vData")},
              .countPrefix = "Preparando para receber tabela de preço. Total: ",
              .rowPrefix = "Obtendo tabela de preço: ",
              .nameColumn = "COD_TABELA",
              .closing = "Tabela de preço - Processo Finalizado."},
      .lookup = {"SELECT SUPERVISAO, NIVEL_APROVACAO, CD_CATEGORIA FROM OPERADOR WHERE CD_OPERADOR = ",
                 lists::Quoted("vCd_Operador")},
  };
  return list;
}

const lists::PagedList& EscalonadoList() {
  using namespace transfer::TEscalonado;
  namespace Item = transfer::TEscalonadoItens;
  // With TIPO_DESCONTO 'M', the tier percentage lowers the margin itself: a 30% margin with a 10%
  // tier is priced at 27%. Any other type keeps the margin and passes the percentage as
  // V_VL_DESC_SOBRE_VL_VENDA. A null price becomes 0. Only active products are listed and priced.
  static const lists::PagedList list{
      .listClass = transfer::TListaEscalonado::Class,
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT PE.CD_PRODUTO ", "   FROM PRODUTO_ESCALONADO PE, ",
               "        PRODUTO            P, ", "        GRUPO_MOBILE       G ",
               "  WHERE P.CD_PRODUTO  = PE.CD_PRODUTO ", "    AND P.CD_GRUPO    = G.CD_GRUPO ",
               "    AND P.ATIVO       = 'S' ", "    AND G.CD_OPERADOR = ", lists::Quoted("vCd_Operador"),
               "  GROUP BY PE.CD_PRODUTO ", "  ORDER BY PE.CD_PRODUTO ", " ) X "},
      .keyFilter = lists::KeyFilter("CD_PRODUTO"),
      .fields = {{"CD_PRODUTO", FCd_Produto}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber escalonado. Total: ",
              .rowPrefix = "Obtendo produto escalonado: ",
              .nameColumn = "CD_PRODUTO",
              .closing = "Produtos escalonados - Processo Finalizado."},
      .nested = {{.head = kTiers,
                  .keyColumn = "CD_PRODUTO",
                  .tail = "  ORDER BY PE.QUANTIDADE ",
                  .fields = {{"CD_ESCALONADO", Item::FCd_Escalonado},
                             {"QTD_MINIMA", Item::FQtd_Minima},
                             {"QTD_MAXIMA", Item::FQtd_Maxima},
                             {"VL_VENDA_ESCALONADO", Item::FValor}},
                  .into = FEscalonadoItens}},
  };
  return list;
}

}  // namespace sales
