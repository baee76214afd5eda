// The service-order list's statement: the services of open new quotations (type S) the technician is
// registered for, and of older quotations (C) and budgets (O) holding an open appropriation of his,
// as one union numbered by service row.
#include <vector>

#include "serviceorders/serviceorders_methods.h"

namespace serviceorders {

namespace {

using lists::Fragment;
using lists::IfEquals;
using lists::Quoted;

// The order's own columns up to its hours, shared by the three branches, after NREG, the order
// number, its sequence and the type.
std::vector<Fragment> NewQuotationBranch() {
  // SERVICO_ENCERRADO takes the MIN over the technician's flags. Since 'N' sorts before 'S', one
  // open appropriation gives 'N', and having none gives 'N' through the outer NVL.
  // APROPRIADO_OUTRO_OPERADOR becomes 'S' as soon as any other operator holds a type-S
  // appropriation of the service. The inner join on SERVICO_OPERADOR drops services the technician
  // is not registered for. DATA_PREVISAO falls back to the quotation's delivery date and time. A
  // non-empty vCdOrdemServico picks that quotation without any appropriation test. In the status
  // block, AND binds tighter than OR, so its first group reads (changes status AND approved) OR
  // (does not change status).
  return {
      "  SELECT ROWNUM LINHA, X.* FROM (SELECT SO.NREG, ",
      "        SO.CD_COTACAO,",
      "        SO.CD_SEQUENCIA,",
      "        'S' TIPO, ",
      "        SO.CD_SERVICO,",
      "        S.DS_SERVICO,",
      "        O.CD_CLIENTE,",
      "        NVL(TRIM(C.APELIDO), C.NO_CLIENTE||' '||C.SOBRENOME) NOME_CLIENTE,",
      "        S.CD_INDICE,",
      "        I.DS_INDICE,",
      "        SO.QTD_HORAS,",
      "        SUBSTR(DECODE(F_VERIFICA_PARAMETRO('AO_UTILIZA_HR_FRAC'), 'S', TO_CHAR(SO.QTD_HORAS), "
      "F_FULLTIMETOSTR_TRIM(SO.QTD_HORAS)), 1, 8) QTD_HORAS_TRATADA,",
      "        NVL(SO.OBSERVACAO, O.OBSERVACAO) OBSERVACAO,",
      "        O.PLACA,",
      // One value per service, also once the technician holds several appropriations of it: the
      // newest one's signature, and closed only when none of his is open.
      "        (SELECT AO.IMAGEM_ASSINATURA ",
      "           FROM APRO_SERV_ORC AO ",
      "          WHERE AO.CD_SERV_APRO_ORC = (SELECT MAX(A2.CD_SERV_APRO_ORC) ",
      "                                         FROM APRO_SERV_ORC A2 ",
      "                                        WHERE A2.CD_OPERADOR = ",
      Quoted("vCd_Operador"),
      "                                          AND A2.NREG = SO.NREG ",
      "                                          AND A2.TIPO = 'S')) IMAGEM_ASSINATURA, ",
      "        NVL((SELECT MIN(NVL(AO.AO_ENCERRADO, 'N')) ",
      "           FROM APRO_SERV_ORC AO ",
      "          WHERE AO.CD_OPERADOR = ",
      Quoted("vCd_Operador"),
      "            AND AO.NREG = SO.NREG ",
      "            AND TIPO = 'S'),'N') SERVICO_ENCERRADO, ",
      "        CASE WHEN (SELECT COUNT(*) ",
      "           FROM APRO_SERV_ORC AO ",
      "          WHERE AO.CD_OPERADOR <> ",
      Quoted("vCd_Operador"),
      "            AND AO.NREG = SO.NREG ",
      "            AND TIPO = 'S') = 0 THEN 'N' ELSE 'S' END APROPRIADO_OUTRO_OPERADOR, ",
      "        NVL(TO_CHAR(SO.DT_PREVISAO,'DD/MM/YYYY'), O.PREVISAO_ENTREGA||' "
      "'||TO_CHAR(O.HORARIO_ENTREGA,'HH24:MI:SS')) "
      "DATA_PREVISAO, ",
      "        CO.NO_CONTATO, ",
      "        CO.TELEFONE, ",
      "        E.DS_ENDERECO||', '||E.NR_ENDERECO||' - '||E.BAIRRO||' - '||E.CIDADE||'/'||E.ESTADO||' - CEP: '||E.CEP "
      "ENDERECO ",
      "   FROM SERVICOS_COTACAO_NEW SO INNER JOIN COTACAO_NEW O ON SO.CD_COTACAO = O.CD_COTACAO",
      "                                INNER JOIN CLIENTE C ON O.CD_CLIENTE = C.CD_CLIENTE",
      "                                INNER JOIN SERVICO S ON SO.CD_SERVICO = S.CD_SERVICO",
      "                                INNER JOIN INDICE I ON S.CD_INDICE = I.CD_INDICE",
      "                                INNER JOIN SERVICO_OPERADOR SSO ON SO.CD_SERVICO = SSO.CD_SERVICO AND "
      "SSO.CD_OPERADOR = ",
      Quoted("vCd_Operador"),
      "                                LEFT JOIN ENDERECO E ON NVL(O.NREG_ENDERECO_ENTREGA, O.NREG_ENDERECO_ICMS) = "
      "E.NREG ",
      "                                LEFT JOIN CONTATO CO ON O.CD_CONTATO = CO.NREG ",
      "  WHERE O.AOENCERRAMENTO <> 'S'",
      // One quotation; or, for an operator who sees every order, the services nobody has
      // appropriated and his own; or only his own.
      IfEquals("vCdOrdemServico", "",
               {IfEquals("AO_MOBILE_TODAS_ORDENS", "S",
                         {" AND ( ", "      (NOT EXISTS (SELECT AO.NREG", "                     FROM APRO_SERV_ORC AO",
                          "                    WHERE AO.NREG = SO.NREG", "                      AND TIPO    = 'S' )) ",
                          " OR ", "      (EXISTS (SELECT AO.NREG", "                     FROM APRO_SERV_ORC AO",
                          "                    WHERE AO.NREG = SO.NREG", "                      AND AO.CD_OPERADOR = ",
                          Quoted("vCd_Operador"), "                      AND TIPO    = 'S' )) ", " ) "},
                         {" AND (EXISTS (SELECT AO.NREG", "                FROM APRO_SERV_ORC AO",
                          "               WHERE AO.NREG = SO.NREG", "                 AND AO.CD_OPERADOR = ",
                          Quoted("vCd_Operador"), "                 AND TIPO = 'S' ))"})},
               {" AND O.CD_COTACAO = ", Quoted("vCdOrdemServico")}),
      // With status control, a service that changes the quotation's status needs an approved quotation.
      IfEquals("TRABALHA_APROPRIACAO_STATUS", "S",
               {" AND ( ", "                     (S.AO_MUDA_STATUS_CONTROLE = 'S') AND ",
                "                     (O.APROVADA_REPROVADA_POR IS NOT NULL) OR ",
                "                     (S.AO_MUDA_STATUS_CONTROLE = 'N') ", "                     ) ",
                "                AND ( ", "                     (",
                "                        (EXISTS  (SELECT SN.CD_STATUS_COTACAO_NEW ",
                "                                    FROM STATUS_COTACAO_NEW SN ",
                "                                   WHERE SN.CD_STATUS = ", Quoted("PAR_APROVADO_COT"),
                "                                     AND SN.CD_COTACAO = O.CD_COTACAO)) ", "                     )",
                "                    OR ( ", "                        NVL(S.AO_MUDA_STATUS_CONTROLE,'N') = 'N' ",
                "                        ) ", "                    )"}),
      " AND O.AO_CANCELADO <> 'S'",
  };
}

// An older quotation's or a budget's services with an open appropriation of the technician of the
// branch's own type. Signature and closed flag come from that appropriation (AP); the other-operator
// flag counts the other technicians' appropriations of the same type.
std::vector<Fragment> AppropriatedBranch(const char* cotacao, const char* tipo, const char* from, const char* join,
                                         const char* otherType) {
  // The arguments are spliced in as written. cotacao and tipo give the second and fourth columns,
  // and from opens FROM with the aliases SO and O. join adds AP. otherType finishes the COUNT's
  // WHERE with the branch's type and "= 0 THEN". UNION matches columns by position, so the order
  // here must follow NewQuotationBranch. Unlike the S branch, DATA_PREVISAO has no fallback to the
  // delivery date. The joins yield one row per open appropriation of the technician; UNION then
  // drops rows that match in every column.
  return {
      " UNION ",
      " SELECT SO.NREG, ",
      cotacao,
      "                        SO.CD_SEQUENCIA, ",
      tipo,
      "                        SO.CD_SERVICO, ",
      "                        S.DS_SERVICO, ",
      "                        O.CD_CLIENTE, ",
      "                        NVL(TRIM(C.APELIDO), ",
      "                            C.NO_CLIENTE || ' ' || C.SOBRENOME) NOME_CLIENTE, ",
      "                        S.CD_INDICE, ",
      "                        I.DS_INDICE, ",
      "                        SO.QTD_HORAS, ",
      "                        SUBSTR(DECODE(F_VERIFICA_PARAMETRO('AO_UTILIZA_HR_FRAC'), ",
      "                                      'S', ",
      "                                      TO_CHAR(SO.QTD_HORAS), ",
      "                                      F_FULLTIMETOSTR_TRIM(SO.QTD_HORAS)), ",
      "                               1, ",
      "                               8) QTD_HORAS_TRATADA, ",
      "                        NVL(SO.OBSERVACAO, O.OBSERVACAO) OBSERVACAO, ",
      "                        O.PLACA, ",
      "                        AP.IMAGEM_ASSINATURA, ",
      "                        NVL(AP.AO_ENCERRADO, 'N') SERVICO_ENCERRADO, ",
      "                        CASE ",
      "                          WHEN (SELECT COUNT(*) ",
      "                                  FROM APRO_SERV_ORC AO ",
      "                                 WHERE AO.CD_OPERADOR <> ",
      Quoted("vCd_Operador"),
      "                                   AND AO.NREG = SO.NREG ",
      otherType,
      "                           'N' ",
      "                          ELSE ",
      "                           'S' ",
      "                        END APROPRIADO_OUTRO_OPERADOR, ",
      "                        TO_CHAR(SO.DT_PREVISAO, 'DD/MM/YYYY') DATA_PREVISAO, ",
      "                        CO.NO_CONTATO, ",
      "                        CO.TELEFONE, ",
      "                        E.DS_ENDERECO || ', ' || E.NR_ENDERECO || ' - ' || ",
      "                        E.BAIRRO || ' - ' || E.CIDADE || '/' || E.ESTADO || ",
      "                        ' - CEP: ' || E.CEP ENDERECO ",
      from,
      "                                                INNER JOIN CLIENTE C ON O.CD_CLIENTE = C.CD_CLIENTE ",
      "                                                INNER JOIN SERVICO S ON SO.CD_SERVICO = S.CD_SERVICO ",
      "                                                INNER JOIN INDICE I ON S.CD_INDICE = I.CD_INDICE ",
      "                                                LEFT JOIN ENDERECO E ON NVL(O.NREG_ENDERECO_ENTREGA, "
      "O.NREG_ENDERECO_ICMS) = E.NREG ",
      "                                                LEFT JOIN CONTATO CO ON O.CD_CONTATO = CO.NREG ",
      join,
      "                  WHERE O.AOENCERRAMENTO <> 'S' ",
      "                  AND AP.AO_ENCERRADO <> 'S' ",
      "                  AND AP.CD_OPERADOR = ",
      Quoted("vCd_Operador"),
  };
}

}  // namespace

// The order of pieces is fixed: the opening " FROM ( ", the S branch, then the C and O branches,
// each starting with " UNION ", then the closing ORDER BY.
std::vector<lists::Fragment> OrdemServicoBody() {
  // This parenthesis stays open after the body; the list's key filter closes it and names it Z.
  std::vector<Fragment> body{" FROM ( "};
  const std::vector<Fragment> s = NewQuotationBranch();
  body.insert(body.end(), s.begin(), s.end());
  // For older quotations, the code column is CD_COTACAO itself, and the appropriations joined are
  // of type 'C'.
  const std::vector<Fragment> c = AppropriatedBranch(
      "                        SO.CD_COTACAO, ", "                        'C' TIPO, ",
      "                   FROM SERVICOS_COTACAO SO INNER JOIN COTACAO O ON SO.CD_COTACAO = O.CD_COTACAO ",
      "                                                INNER JOIN APRO_SERV_ORC AP ON AP.NREG = SO.NREG AND AP.TIPO = "
      "'C' ",
      "                                   AND TIPO = 'C') = 0 THEN ");
  body.insert(body.end(), c.begin(), c.end());
  // For budgets, CD_ORCAMENTO is renamed CD_COTACAO, so every branch fills the same column and
  // field.
  const std::vector<Fragment> o = AppropriatedBranch(
      "                        SO.CD_ORCAMENTO CD_COTACAO, ", "                        'O' TIPO, ",
      "                   FROM SERVICOS_ORCAMENTO SO INNER JOIN ORCAMENTO O ON SO.CD_ORCAMENTO = O.CD_ORCAMENTO ",
      "                                                INNER JOIN APRO_SERV_ORC AP ON AP.NREG = SO.NREG AND AP.TIPO = "
      "'O' ",
      "                                   AND TIPO = 'O') = 0 THEN ");
  body.insert(body.end(), o.begin(), o.end());
  // ORDER BY 1 sorts the whole union by NREG before the outer ROWNUM numbers it. For example,
  // services 7, 3 and 5 get LINHA 1, 2 and 3 as 3, 5 and 7.
  body.push_back(" ORDER BY 1) X ");
  return body;
}

}  // namespace serviceorders
