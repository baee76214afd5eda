UPDATE ITENS_INVENTARIO_ESTOQUE SET QTD_CONTADA = :vQTD,  QTD_CONFERIDA = :vQTD, DT_MOBILE = SYSDATE  WHERE NREG = '97012'
  :VQTD = 38

-- Mend (docs/warehouse.md): the inventory block 'I-' + the inventory number is one quoted text (its quotes were not doubled).
UPDATE PRODUTO SET BLOQUEADO = 'I-9701' WHERE CD_PRODUTO = 'WH-TIN'
