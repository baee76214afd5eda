SELECT ID FROM COTACAO_NEW WHERE CD_COTACAO = '9601'

SELECT CD_ESTOQUE FROM PECAS_COTACAO_NEW WHERE NREG = '96011'

SELECT * FROM NUMERO_DE_SERIE N   WHERE N.CD_NUMERO_SERIE = 'BOB-0001' AND N.ATIVO  = 'S' AND N.ID = '1' AND N.CD_ESTOQUE = '1'

CALL PCK_ESTOQUE.P_MOVIMENTA_NUMERO_DE_SERIE(0 => '96101', 1 => 'S', 2 => '1', 3 => '1', 4 => null, 5 => '9601', 6 => '1', 7 => 'E', 8 => '1', 9 => null, 10 => null, 11 => null, 12 => null, 13 => null, 14 => '1', 15 => '96011', 16 => '1', 17 => 'Saída pelo Controle de Serviço Nr: 9601')

SELECT * FROM NUMERO_DE_SERIE N   WHERE N.CD_NUMERO_SERIE = 'BOB-0002' AND N.ATIVO  = 'S' AND N.ID = '1' AND N.CD_ESTOQUE = '1'

CALL PCK_ESTOQUE.P_MOVIMENTA_NUMERO_DE_SERIE(0 => '96102', 1 => 'S', 2 => '1', 3 => '1', 4 => null, 5 => '9602', 6 => '1', 7 => 'E', 8 => '1', 9 => null, 10 => null, 11 => null, 12 => null, 13 => null, 14 => '1', 15 => '96011', 16 => '1', 17 => 'Saída pelo Controle de Serviço Nr: 9601')

-- Mend (docs/warehouse.md): with a quantity of 0 the line's VL_UNITARIO is the per-unit share (the total divided by 0 failed every later upload), and QUANTIDADE is PC.QUANTIDADE.
SELECT NVL(SUM(N.PESO),0) PESO,        COUNT(*) QTD,        CASE WHEN SUM(NVL(CB.PESO,0)) > 0 THEN          NVL(SUM(NVL(CB.VALOR,0) * NVL(CB.PESO,0)),0)         ELSE          NVL(SUM(CASE WHEN NVL(PC.QUANTIDADE,0) = 0 THEN NVL(PC.VL_UNITARIO,0) ELSE NVL(PC.VL_TOTAL,0) / PC.QUANTIDADE END),0)        END VL_TOTAL  FROM  PECAS_COTACAO_NEW PC,        PRODUTO           P,        NUMERO_DE_SERIE   N,        CSV_BOBINA        CB  WHERE PC.CD_PRODUTO                 = P.CD_PRODUTO    AND P.AO_CONTROLA_NUMERO_DE_SERIE = 'S'    AND PC.NREG                       = '96011'   AND N.CHAVE_DEST_CTL              = PC.NREG    AND SEQ_DEST_CTL                  = PC.CD_SEQUENCIA    AND N.CD_NUMERO_SERIE             = CB.LOTE_PI(+) 

-- Mend (docs/warehouse.md): the line's FNreg ends the update quoted (it was spliced bare).
UPDATE PECAS_COTACAO_NEW   SET QUANTIDADE = '2' ,PESO_TOTAL     = '2560' ,VL_TOTAL       = '10752' ,VL_UNITARIO    = '5376' WHERE NREG      = '96011'
