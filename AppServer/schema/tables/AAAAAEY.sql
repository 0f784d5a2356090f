-- Current stock lots (one row per lot; written only by the posting engine's movements).
CREATE TABLE IF NOT EXISTS AAAAAEY (
  -- @columns StockLot
);
CREATE INDEX IF NOT EXISTS AAAAAEY_Ware ON AAAAAEY (WareID, StockID);
-- The costing's reads in their order (BuyInputDate, WareOrder, IndexID): a position's lots, and
-- a store's pool, which also sums its quantity and value from the index alone.
CREATE INDEX IF NOT EXISTS AAAAAEY_Costing ON AAAAAEY (CompanyID, WareID, StockID, StockType, PositionID, BuyInputDate, WareOrder);
CREATE INDEX IF NOT EXISTS AAAAAEY_CostingStore ON AAAAAEY (CompanyID, WareID, StockID, StockType, BuyInputDate, WareOrder,
                                                            IndexID, Quantity, SumTo);
-- The few lots below zero, which an issue that reads only the lots it draws still counts.
CREATE INDEX IF NOT EXISTS AAAAAEY_Below ON AAAAAEY (CompanyID, WareID, StockID, StockType, PositionID) WHERE Quantity < 0;
