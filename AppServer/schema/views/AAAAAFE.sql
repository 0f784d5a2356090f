-- The stock warning limits of a ware in a store, as the order bills ask for them: the ware's own
-- upper and lower limit in every store (a store's own limits, when the set keeps them, take their
-- place here).
CREATE VIEW AAAAAFE AS
SELECT S.SelfID AS StockID, W.SelfID AS WareId, W.WarningUP AS WarningUp, W.WarningDown AS WarningDown
FROM AAAAAEO S CROSS JOIN AAAAAFT W
WHERE S.NodeSum = 0 AND W.NodeSum = 0
