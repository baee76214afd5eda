 SELECT E.ID    FROM ESTOQUE E,         OPERADOR O   WHERE E.CD_ESTOQUE = O.CD_ESTOQUE     AND O.CD_OPERADOR = '1'

CALL PCK_GESTAO_WEB.P_GERA_PEDIDO(0 => 'C', 1 => '99', 2 => 'Cotação realizada pelo VIMO Mobile', 3 => '3', 4 => 0, 5 => 0, 6 => 0, 7 => 0, 8 => '', 9 => 0, 10 => '', 11 => '1', 12 => '', 13 => null, 14 => null, 15 => '0', 16 => 'R', 17 => '1', 18 => null, 19 => '', 20 => '', 21 => '', 22 => '2', 23 => null, 24 => '1', 25 => null, 26 => null, 27 => null, 28 => '')
