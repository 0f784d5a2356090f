-- The lines of the plans that can price a bill (neither stopped nor templates), one row each,
-- as the promotion look-up reads them: a discount plan answers the price look-up ('P').
CREATE VIEW tv_promotion AS
SELECT L.LineID AS PromotionID, M.PlanID AS PlanID, CASE M.Kind WHEN 'D' THEN 'P' ELSE M.Kind END AS Kind,
       M.StoreIDs AS StoreIDs, L.WareID AS WareID, L.IsClass AS IsClass, M.ClientID AS ClientID,
       M.BeginDate AS BeginDate, M.EndDate AS EndDate, M.BeginTime AS BeginTime, M.EndTime AS EndTime,
       L.SalePrice AS SalePrice, L.RetailPrice AS RetailPrice, L.Discount AS Discount, L.BuyQuantity AS BuyQuantity,
       L.GiftQuantity AS GiftQuantity, L.SpendSumTo AS SpendSumTo, L.BackSumTo AS BackSumTo,
       CAST(L.LineID AS TEXT) AS Line
FROM AAAAAFM M JOIN AAAAAFL L ON L.PlanID = M.PlanID
WHERE M.IsStop = 0 AND M.IsTemplate = 0;
