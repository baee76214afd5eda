CALL PCK_MOBILE.P_ENVIA_MENSAGEM_AVISO_MOBILE(0 => null, 1 => '1', 2 => 'Fechar mesa 1', 3 => null, 4 => 'CD_OPERADOR_MOBILE_AVISO', 5 => null)
