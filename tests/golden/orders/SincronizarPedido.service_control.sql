 SELECT E.ID    FROM ESTOQUE E,         OPERADOR O   WHERE E.CD_ESTOQUE = O.CD_ESTOQUE     AND O.CD_OPERADOR = '1'

CALL PCK_GESTAO_WEB.P_GERA_PEDIDO(0 => 'S', 1 => '10', 2 => 'Ctrl. Serviço realizada pelo VIMO Mobile', 3 => '3', 4 => 0, 5 => 0, 6 => 0, 7 => 0, 8 => '', 9 => 0, 10 => '', 11 => '1', 12 => '', 13 => null, 14 => null, 15 => '0', 16 => 'R', 17 => '1', 18 => null, 19 => '', 20 => '', 21 => '', 22 => '2', 23 => null, 24 => '1', 25 => null, 26 => null, 27 => null, 28 => '')

CALL PCK_GESTAO_WEB.P_GERA_ITENS_PEDIDO(0 => 'S', 1 => '101002', 2 => 'P1', 3 => '2', 4 => '10', 5 => 0, 6 => 0, 7 => 0, 8 => 0, 9 => null, 10 => 'M', 11 => null, 12 => '', 13 => '', 14 => '', 15 => '')

CALL PCK_GESTAO_WEB.P_GERA_ITENS_PEDIDO(0 => 'S', 1 => '101002', 2 => 'P2', 3 => '3', 4 => '5.25', 5 => 0, 6 => 0, 7 => 0, 8 => 0, 9 => null, 10 => 'M', 11 => null, 12 => '', 13 => '', 14 => '', 15 => '')

CALL PCK_GESTAO_WEB.P_GERA_ITENS_SERVICO(0 => 'S', 1 => '101002', 2 => '5', 3 => '1', 4 => '100', 5 => null, 6 => '', 7 => '')

CALL P_ATUALIZA_GRADE_ACRESCIMO(0 => '101002', 1 => 0, 2 => 'COTACAO_NEW', 3 => '3')

CALL PCK_FISCAL.P_CALCULA_IMPOSTO(0 => 'COTACAO_NEW-P', 1 => '101002', 2 => 0, 3 => '3')

CALL PCK_FISCAL.P_CALCULA_IMPOSTO(0 => 'COTACAO_NEW-S', 1 => '101002', 2 => 0, 3 => '3')

SELECT C.CD_FORMA_PAGTO,        C.CD_TIPO_PAGTO,        F.ENTRADA,        C.CD_TRANSPORTADORA,        C.VL_FRETE,        TO_CHAR(SYSDATE + F.ENTRADA, 'DD/MM/RRRR') DT_ENTRADA   FROM COTACAO_NEW C INNER JOIN FORMAS_DE_PAGAMENTO F ON C.CD_FORMA_PAGTO = F.CD_FORMA_PAGTO  WHERE C.CD_COTACAO = '101002'

CALL PCK_FINANCEIRO.P_GERA_VENCIMENTO(0 => 1, 1 => 2, 2 => '23/12/2026', 3 => '', 4 => 0, 5 => '101002', 6 => 0, 7 => 'S')
