CALL PCK_GESTAO_WEB.P_CANCELA_PEDIDO(0 => 'C', 1 => '900', 2 => '1', 3 => '3', 4 => 'cliente desistiu', 5 => '1', 6 => null)
