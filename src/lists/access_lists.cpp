/*
 * Describes the lists a device downloads to sign in and set itself up, as PagedList values, and
 * registers them. Each description pairs statement text with column-to-field mappings and a log
 * script, and paged ones also carry a key filter and a count field; the functions in list_methods
 * run them. The unpaged lists are fixed statements over DUAL. OperadorList is built again for each
 * settings value because it splices the password key into its text. The other lists are
 * function-local statics, built once on first call and returned by reference so the published
 * methods can keep them.
 */
#include "lists/access_lists.h"

#include <memory>
#include <string>

#include "db/sql_text.h"
#include "lists/list_methods.h"

namespace lists {

namespace {

// One row with one column, AO_AMBIENTAL, holding what F_VERIFICA_PARAMETRO returns; OperadorList
// uses it only as its page constant.
constexpr const char* kParametroAmbiental =
    "SELECT F_VERIFICA_PARAMETRO('AO_UTILIZA_GESTAO_AMBIENTAL') AO_AMBIENTAL FROM DUAL";

// One row: DATA is today and DATA_CONTROLE is today plus QUANTIDADE_DIA_SINCRONISMO days, or plus
// 0 when the parameter is null; a parameter of 3 on the 10th gives the 13th.
constexpr const char* kDadosBasico =
    " SELECT TO_CHAR(TO_DATE(SYSDATE,'DD/MM/RRRR')) DATA,         TO_CHAR(TO_DATE(SYSDATE + "
    "NVL(F_VERIFICA_PARAMETRO('QUANTIDADE_DIA_SINCRONISMO'),"
    "0) ,'DD/MM/RRRR'),'DD/MM/RRRR') DATA_CONTROLE  FROM DUAL";

// One CHAVE/VALOR row per key, and a key missing from PARAMETRO still gives a row with both
// columns null. UNION, unlike UNION ALL, drops duplicate rows, so two missing keys collapse into a
// single null row.
constexpr const char* kParametroLogistica =
    " SELECT (SELECT CHAVE FROM PARAMETRO WHERE CHAVE = 'UTILIZA_VOLUME_LOGISTICA') CHAVE,"
    "         (SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'UTILIZA_VOLUME_LOGISTICA') VALOR     FROM DUAL"
    "  UNION  SELECT (SELECT CHAVE FROM PARAMETRO WHERE CHAVE = 'PERMITE_LOGISTICA_PARCIAL') CHAVE,"
    "         (SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'PERMITE_LOGISTICA_PARCIAL') VALOR     FROM DUAL";

// Eight keys in the same CHAVE/VALOR shape. VL_COUVERT is the exception: its VALOR is the sum of
// all matching rows, formatted as 'R$' plus a number with two decimals and the session's group and
// decimal characters. A single value of 5 gives R$5.00 or R$5,00, depending on that decimal
// character.
constexpr const char* kParametroRestaurante =
    " SELECT (SELECT CHAVE FROM PARAMETRO WHERE CHAVE = 'AO_TIPO_CONTROLE_RESTAURANTE') CHAVE,"
    "         (SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'AO_TIPO_CONTROLE_RESTAURANTE') VALOR     FROM DUAL"
    "  UNION  SELECT (SELECT CHAVE FROM PARAMETRO WHERE CHAVE = 'COD_CLIENTE_CONSUMIDOR') CHAVE,"
    "         (SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'COD_CLIENTE_CONSUMIDOR') VALOR     FROM DUAL"
    " UNION  SELECT (SELECT CHAVE FROM PARAMETRO WHERE CHAVE = 'NOME_CAMPO_DINAMICO_1_VENDAS') CHAVE,"
    "         (SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'NOME_CAMPO_DINAMICO_1_VENDAS') VALOR     FROM DUAL"
    " UNION  SELECT (SELECT CHAVE FROM PARAMETRO WHERE CHAVE = 'NOME_CAMPO_DINAMICO_2_VENDAS') CHAVE,"
    "         (SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'NOME_CAMPO_DINAMICO_2_VENDAS') VALOR     FROM DUAL"
    " UNION  SELECT (SELECT CHAVE FROM PARAMETRO WHERE CHAVE = 'AO_OBRIGA_VINCULO_COMANDA_CLIENTE') CHAVE,"
    "         (SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'AO_OBRIGA_VINCULO_COMANDA_CLIENTE') VALOR     FROM DUAL"
    " UNION  SELECT (SELECT CHAVE FROM PARAMETRO WHERE CHAVE = 'NO_COUVERT') CHAVE,"
    "         (SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'NO_COUVERT') VALOR     FROM DUAL"
    " UNION  SELECT (SELECT CHAVE FROM PARAMETRO WHERE CHAVE = 'VL_COUVERT') CHAVE,"
    "         (SELECT 'R$'||TO_CHAR(SUM(VALOR), 'FM999G999G990D90') FROM PARAMETRO WHERE CHAVE = 'VL_COUVERT') VALOR   "
    "  FROM DUAL"
    " UNION  SELECT (SELECT CHAVE FROM PARAMETRO WHERE CHAVE = 'PERCENTUAL_TX_SERVICO') CHAVE,"
    "         (SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'PERCENTUAL_TX_SERVICO') VALOR     FROM DUAL";

// The statement for any other module: one row whose CHAVE and VALOR are both null.
constexpr const char* kParametroOutro = "SELECT NULL CHAVE, NULL VALOR FROM DUAL";

constexpr const char* kDinamico =
    " SELECT (SELECT F_VERIFICA_PARAMETRO('AO_OBRIGA_DINAMICO_VENDA') FROM DUAL"
    ") AO_OBRIGA,         (SELECT F_VERIFICA_PARAMETRO('NOME_CAMPO_DINAMICO_1_VENDAS') FROM DUAL"
    ") DINAMICO1,         (SELECT F_VERIFICA_PARAMETRO('NOME_CAMPO_DINAMICO_2_VENDAS') FROM DUAL"
    ") DINAMICO2,         (SELECT F_VERIFICA_PARAMETRO('QTD_PAGINACAO_PRODUTO_MOBILE') FROM DUAL"
    ") QTD_PAGINACAO_PRODUTO_MOBILE  FROM DUAL ";

// Shared description of the parameter lists: one unpaged statement whose CHAVE and VALOR fill
// TParametro, logging each row by its CHAVE.
PagedList ParametroStatement(const char* statement) {
  return PagedList{
      .listClass = transfer::TListaParametro::Class,
      .paged = false,
      .body = {statement},
      .fields = {{"CHAVE", transfer::TParametro::FChave}, {"VALOR", transfer::TParametro::FValor}},
      .log = {.rowPrefix = "Obtendo parâmetro: ", .nameColumn = "CHAVE", .closing = "Parâmetro - Processo Finalizado."},
  };
}

}  // namespace

// Built on each call instead of cached, because the settings' password key is spliced in as a
// quoted literal with inner quotes doubled.
PagedList OperadorList(const AccessListSettings& settings) {
  using namespace transfer::TOperador;
  // The body begins at its FROM clause. ROWNUM LINHA numbers the rows in the order the inner query
  // gives them. CD_ESTOQUE is the operator's first stock marked principal whose company link is
  // the default, or 0 when there is none. Only operators with AO_MOBILE and AO_ATIVO 'S' are
  // listed, and a null TAB_PRECO_UTIL falls back to the parameter of that name.
  return PagedList{
      .listClass = transfer::TListaOperador::Class,
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT X.*, ",
               "        NVL((SELECT OE.CD_ESTOQUE ",
               "           FROM OPERADOR_ESTOQUE OE ",
               "          INNER JOIN ESTOQUE E ",
               "             ON OE.CD_ESTOQUE = E.CD_ESTOQUE ",
               "          INNER JOIN OPERADOR_EMPRESA OEMP ",
               "             ON E.ID = OEMP.ID ",
               "            AND OEMP.CD_OPERADOR = OE.CD_OPERADOR ",
               "          WHERE OE.CD_OPERADOR = X.CD_OPERADOR ",
               "            AND OE.AO_PRINCIPAL = 'S' ",
               "            AND OEMP.PADRAO = 'S' ",
               "            AND ROWNUM = 1),0) CD_ESTOQUE ",
               "   FROM (SELECT O.CD_OPERADOR, ",
               "                O.NO_OPERADOR, ",
               "                CRIPT(O.SENHA, " + db::QuotedStr(settings.passwordKey) + ") SENHA, ",
               "                O.SUPERVISAO, ",
               "                O.NIVEL_APROVACAO, ",
               "                O.CD_CATEGORIA, ",
               "                O.AO_LIBERA_REL_COMISSAO, ",
               "                NVL(O.TAB_PRECO_UTIL, F_VERIFICA_PARAMETRO('TAB_PRECO_UTIL')) TAB_PRECO_UTIL, ",
               "                O.AO_MOBILE_ORDEM_SEQUENCIAL ",
               "           FROM OPERADOR O ",
               "          WHERE O.AO_MOBILE = 'S' ",
               "            AND O.AO_ATIVO = 'S') X ",
               " ) X "},
      .keyFilter = KeyFilter("CD_OPERADOR"),
      .fields = {{"CD_OPERADOR", FCd_Operador},
                 {"NO_OPERADOR", FNo_Operador},
                 {"SENHA", FSenha},
                 {"SUPERVISAO", FSupervisao},
                 {"NIVEL_APROVACAO", FNivel_Aprovacao},
                 {"CD_CATEGORIA", FCd_Categoria},
                 {"TAB_PRECO_UTIL", FTabela_Preco},
                 {"CD_ESTOQUE", FCd_Estoque},
                 {"AO_LIBERA_REL_COMISSAO", FAo_Libera_Rel_Comissao},
                 {"AO_MOBILE_ORDEM_SEQUENCIAL", FAo_Ordem_Sequencial}},
      .countField = FQtd_Registro,
      .log = {.countPrefix = "Preparando para receber operador. Total: ",
              .rowPrefix = "Obtendo Operador: ",
              .nameColumn = "NO_OPERADOR",
              .closing = "Operador - Processo Finalizado."},
      .pageConstants = PageConstants{kParametroAmbiental, {{"AO_AMBIENTAL", FAo_Ambiental}}},
  };
}

// Pairs every active mobile operator with every mobile module. ACESSO is 'S' when an
// OPERADOR_MODULO_MOBILE row links the two, else 'N'. The ORDER BY sits inside the ROWNUM wrapper,
// so LINHA follows operator name, then module description.
const PagedList& ModuloList() {
  using namespace transfer::TModulo;
  static const PagedList list{
      .listClass = transfer::TListaModulo::Class,
      .body = {" FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT M.CD_MODULO_MOBILE CD_MODULO, ", "        O.CD_OPERADOR, ",
               "        O.NO_OPERADOR, ", "        M.DESCRICAO, ", "        CASE ",
               "          WHEN (SELECT COUNT(*) FROM OPERADOR_MODULO_MOBILE OM WHERE OM.CD_MODULO_MOBILE = "
               "M.CD_MODULO_MOBILE AND OM.CD_OPERADOR = O.CD_OPERADOR) > 0 THEN 'S' ",
               "          ELSE 'N' ", "        END ACESSO ", "   FROM OPERADOR O, ", "        MODULO_MOBILE M ",
               "  WHERE O.AO_MOBILE = 'S' ", "    AND O.AO_ATIVO = 'S' ", " ORDER BY O.NO_OPERADOR, M.DESCRICAO ",
               " ) X "},
      .keyFilter = KeyFilter("CD_MODULO"),
      .fields = {{"CD_MODULO", FCd_Modulo},
                 {"DESCRICAO", FDescricao},
                 {"ACESSO", FAcesso},
                 {"CD_OPERADOR", FCd_Operador}},
      .countField = FQtd_Registro,
      .log = {.opening = {"ListaModulo - Criando Querys"},
              .afterOpen = {"ListaModulo - Query aberta"},
              .countPrefix = "Preparando para receber módulos. Total: ",
              .rowPrefix = "Obtendo Módulo: ",
              .nameColumn = "DESCRICAO",
              .closing = "Módulos - Processo Finalizado."},
  };
  return list;
}

// One unpaged row from kDadosBasico, mapped to FData and FDataControle.
const PagedList& DadosBasicoList() {
  using namespace transfer::TDadosBasico;
  static const PagedList list{
      .listClass = transfer::TListaDadosBasico::Class,
      .paged = false,
      .body = {kDadosBasico},
      .fields = {{"DATA", FData}, {"DATA_CONTROLE", FDataControle}},
      .log = {.rowPrefix = "Obtendo dados básico", .closing = "Dados básicos - Processo Finalizado."},
  };
  return list;
}

// Each description is built once, on first call. The match is exact, so "logistica" or "
// LOGISTICA" gets the null-row statement.
const PagedList& ParametroList(std::string_view vModulo) {
  static const PagedList logistica = ParametroStatement(kParametroLogistica);
  static const PagedList restaurante = ParametroStatement(kParametroRestaurante);
  static const PagedList outro = ParametroStatement(kParametroOutro);
  if (vModulo == "LOGISTICA") return logistica;
  if (vModulo == "RESTAURANTE") return restaurante;
  return outro;
}

// One unpaged row from kDinamico; QTD_PAGINACAO_PRODUTO_MOBILE maps onto FQtd_Paginacao_Produto.
const PagedList& DinamicoList() {
  using namespace transfer::TDinamico;
  static const PagedList list{
      .listClass = transfer::TListaDinamico::Class,
      .paged = false,
      .body = {kDinamico},
      .fields = {{"AO_OBRIGA", FAo_Obriga},
                 {"DINAMICO1", FDinamico1},
                 {"DINAMICO2", FDinamico2},
                 {"QTD_PAGINACAO_PRODUTO_MOBILE", FQtd_Paginacao_Produto}},
      .log = {.rowPrefix = "Obtendo campos dinâmicos para venda", .closing = "Campos dinâmicos - Processo Finalizado."},
  };
  return list;
}

void RegisterAccessLists(rpc::Registry& registry, const AccessListSettings& settings) {
  // OperadorList returns by value, so it goes to the shared_ptr overload, whose methods own it;
  // the static lists are published by reference.
  PublishList(registry, std::make_shared<const PagedList>(OperadorList(settings)));
  PublishList(registry, ModuloList());
  PublishList(registry, DadosBasicoList());
  // The statement is picked on each call from vModulo; ListArgs::text throws std::logic_error if
  // the method has no text argument of that name.
  PublishChosenList(registry, transfer::TListaParametro::Class,
                    [](const ListArgs& args) -> const PagedList& { return ParametroList(args.text("vModulo")); });
  PublishList(registry, DinamicoList());
}

}  // namespace lists
