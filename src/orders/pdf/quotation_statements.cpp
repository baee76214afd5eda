// The statements of the quotation report, run on the session's connection.
#include "orders/pdf/quotation_statements.h"

#include <stdexcept>
#include <string>

namespace orders::pdf {

// R(x) = PCK_UTILITARIOS.F_ROUND_ABNT(x, 2, 'S'). The taxes of a composed product ('C') are those of
// its components; the zone-free taxes count only on the items flagged for them. The item terms are
// sums over the items, null when there is none: each counts as 0 there, so that a quotation of
// services alone still has its total.
const std::string_view kHeaderStatement =
    "SELECT C.CD_COTACAO, C.CD_FORMA_PAGTO, FP.DESCRICAO, C.CD_TIPO_PAGTO, TP.DS_TIPO_PAGTO, C.CD_CLIENTE,\n"
    "       C.DT_COTACAO, C.NREG_ENDERECO_CLI,\n"
    "       CL.NO_CLIENTE||' '||CL.SOBRENOME NOME_CLIENTE,\n"
    "       CL.RG, CL.CPF, CL.EMAIL, CL.TELEFONE, CL.CELULAR,\n"
    "       E.DS_ENDERECO, E.NR_ENDERECO, E.BAIRRO, E.CIDADE, E.ESTADO,\n"
    "       C.VL_TOTAL_PECAS, C.VL_TOTAL_LIQUIDO, C.VL_FRETE, C.VL_TOTAL_DESCONTO, C.VL_TOTAL_PRODUTO_ACRESCIMO,\n"
    "       EMP.NOME_EMPRESA,\n"
    "       EMP.ENDERECO_EMPRESA||' - '||EMP.BAIRRO_EMPRESA||' - '||EMP.CIDADE_EMPRESA||' /'||EMP.ESTADO_EMPRESA "
    "ENDERECO_EMPRESA,\n"
    "       EMP.TELEFONE_EMPRESA||' - CNPJ: '||EMP.CGC_EMPRESA DADOS_EMPRESA,\n"
    "       EMP.LOGOTIPO,\n"
    "       (SELECT NVL(T.PECAS_ACRES, 0)\n"
    "               + NVL((SELECT SUM(SC.VL_TOTAL - SC.VL_DESCONTO) FROM SERVICOS_COTACAO SC\n"
    "                       WHERE SC.CD_COTACAO = :COD AND SC.ITEM_REJEITADO = 'N'), 0)\n"
    "               + NVL(T.VL_ICMS_SUB, 0) + NVL(T.VL_IPI, 0) - NVL(T.VL_ICMS_ZF, 0) - NVL(T.VL_PIS_ZF, 0)\n"
    "               - NVL(T.VL_COFINS_ZF, 0)\n"
    "          FROM (SELECT "
    "PCK_UTILITARIOS.F_ROUND_ABNT(SUM(PCK_UTILITARIOS.F_ROUND_ABNT((DECODE(NVL(PC.VL_INFO_AGENCIAMENTO, "
    "0), 0,\n"
    "                           NVL(PC.VL_UNITARIO, 0), NVL(PC.VL_INFO_AGENCIAMENTO, 0)) * NVL(PC.QUANTIDADE, 0))\n"
    "                           + NVL(PC.VL_ACRESCIMO, 0), 2, 'S')\n"
    "                       - PCK_UTILITARIOS.F_ROUND_ABNT(NVL(PC.VL_DESCONTO, 0), 2, 'S')), 2, 'S') PECAS_ACRES,\n"
    "                       PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(DECODE(PT.TIPO_COMPOSICAO, 'C',\n"
    "                           (SELECT PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(I.VL_ICMS_SUB, 0)), 2, 'S') FROM "
    "ITENS_VENDA_COMPOSTO I\n"
    "                             WHERE I.TIPO_VENDA = 'COT' AND I.NREG_PECAS = PC.NREG),\n"
    "                           NVL(PC.VL_ICMS_SUB, 0)), 0)), 2, 'S') VL_ICMS_SUB,\n"
    "                       PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(DECODE(PT.TIPO_COMPOSICAO, 'C',\n"
    "                           (SELECT PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(I.VL_IPI, 0)), 2, 'S') FROM "
    "ITENS_VENDA_COMPOSTO I\n"
    "                             WHERE I.TIPO_VENDA = 'COT' AND I.NREG_PECAS = PC.NREG),\n"
    "                           NVL(PC.VL_IPI, 0)), 0)), 2, 'S') VL_IPI,\n"
    "                       PCK_UTILITARIOS.F_ROUND_ABNT(SUM(DECODE(PC.AO_ICMS_ZF, 'S', NVL(DECODE(PT.TIPO_COMPOSICAO, "
    "'C',\n"
    "                           (SELECT PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(I.VL_ICMS, 0)), 2, 'S') FROM "
    "ITENS_VENDA_COMPOSTO I\n"
    "                             WHERE I.TIPO_VENDA = 'COT' AND I.NREG_PECAS = PC.NREG),\n"
    "                           NVL(PC.VL_ICMS, 0)), 0), 0)), 2, 'S') VL_ICMS_ZF,\n"
    "                       PCK_UTILITARIOS.F_ROUND_ABNT(SUM(DECODE(PC.AO_PIS_ZF, 'S', NVL(DECODE(PT.TIPO_COMPOSICAO, "
    "'C',\n"
    "                           (SELECT PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(I.VL_PIS, 0)), 2, 'S') FROM "
    "ITENS_VENDA_COMPOSTO I\n"
    "                             WHERE I.TIPO_VENDA = 'COT' AND I.NREG_PECAS = PC.NREG),\n"
    "                           NVL(PC.VL_PIS, 0)), 0), 0)), 2, 'S') VL_PIS_ZF,\n"
    "                       PCK_UTILITARIOS.F_ROUND_ABNT(SUM(DECODE(PC.AO_COFINS_ZF, 'S', "
    "NVL(DECODE(PT.TIPO_COMPOSICAO, 'C',\n"
    "                           (SELECT PCK_UTILITARIOS.F_ROUND_ABNT(SUM(NVL(I.VL_COFINS, 0)), 2, 'S') FROM "
    "ITENS_VENDA_COMPOSTO I\n"
    "                             WHERE I.TIPO_VENDA = 'COT' AND I.NREG_PECAS = PC.NREG),\n"
    "                           NVL(PC.VL_COFINS, 0)), 0), 0)), 2, 'S') VL_COFINS_ZF\n"
    "                  FROM PECAS_COTACAO PC, PRODUTO PT\n"
    "                 WHERE PC.CD_COTACAO =:COD\n"
    "                   AND PC.ITEM_REJEITADO = 'N'\n"
    "                   AND PC.CD_PRODUTO = PT.CD_PRODUTO) T) VALOR_TOTAL_PROPOSTA\n"
    "  FROM COTACAO C,\n"
    "       CLIENTE CL,\n"
    "       ENDERECO E,\n"
    "       FORMAS_DE_PAGAMENTO FP,\n"
    "       TIPO_DE_PAGAMENTO TP,\n"
    "       EMPRESA EMP\n"
    " WHERE C.CD_CLIENTE = CL.CD_CLIENTE\n"
    "   AND C.NREG_ENDERECO_CLI = E.NREG\n"
    "   AND C.CD_FORMA_PAGTO = FP.CD_FORMA_PAGTO\n"
    "   AND C.CD_TIPO_PAGTO = TP.CD_TIPO_PAGTO\n"
    "   AND CL.CD_CLIENTE = E.CD_CLIENTE\n"
    "   AND C.ID = EMP.ID\n"
    "   AND C.CD_COTACAO =:COD";

// The items come from the view in CD_SEQUENCIA order, with the same COD parameter as the header.
const std::string_view kItemsStatement =
    "SELECT * FROM V_PECAS_COTACAO\n"
    " WHERE CD_COTACAO =:COD\n"
    " ORDER BY CD_SEQUENCIA";

// Validates the code, binds it as the integer parameter COD, opens the header and checks that it
// has a row, and only then opens the items. When a check throws, items is left as it was before
// the call.
void OpenQuotation(QuotationData& data, std::string_view vCodigo) {
  // The code must be 1 to 18 ASCII digits, with no sign or spaces. Any 18-digit number fits in a
  // long long, so the stoll below cannot overflow. Examples: "0000123" passes, while "-5" and "
  // 12" are rejected.
  const bool digits =
      !vCodigo.empty() && vCodigo.size() <= 18 && vCodigo.find_first_not_of("0123456789") == std::string_view::npos;
  if (!digits) {
    // Only the first 40 characters of a bad code are quoted, so an overlong input cannot swell the
    // message; substr returns a shorter code whole.
    throw std::runtime_error("GerarPDF: código de cotação inválido: \"" + std::string(vCodigo.substr(0, 40)) + "\".");
  }
  // Leading zeros are dropped, so "007" binds 7. The one parameter COD fills every :COD
  // placeholder in both statements, including the three in the header's total.
  const db::Params cod{{"COD", db::Value::Integer(std::stoll(std::string(vCodigo)))}};
  // Closing first lets a Query that still holds an earlier quotation's result be reopened for this
  // one.
  data.header.Close();
  data.header.Open(kHeaderStatement, cod);
  // The header inner-joins CLIENTE, ENDERECO, FORMAS_DE_PAGAMENTO, TIPO_DE_PAGAMENTO and EMPRESA.
  // One missing link drops the quotation entirely, so zero rows covers both a missing quotation
  // and a missing registration, and the message names both.
  if (data.header.rowCount() == 0) {
    throw std::runtime_error("GerarPDF: a cotação " + std::string(vCodigo) +
                             " não existe ou está sem endereço do cliente, forma ou tipo de pagamento ou empresa "
                             "cadastrados; o relatório não foi gerado.");
  }
  // The items are opened only once the header has its row. An empty item set is not rejected here.
  data.items.Close();
  data.items.Open(kItemsStatement, cod);
}

}  // namespace orders::pdf
