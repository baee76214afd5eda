-- Mend (docs/sales.md): key columns appended as the last sort keys (+ , CD_MOTIVO), so that pages numbered anew on each call neither repeat nor skip a row.
 SELECT *  FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT *    FROM MOTIVO_CANCELAMENTO_VENDA   ORDER BY DS_MOTIVO , CD_MOTIVO  ) X  WHERE X.CD_MOTIVO IS NOT NULL) Z WHERE LINHA BETWEEN 1 AND 2
