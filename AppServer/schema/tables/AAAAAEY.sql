-- Current stock lots (one row per lot; written only by the posting engine's movements).
CREATE TABLE IF NOT EXISTS AAAAAEY (
  -- @columns StockLot
);
CREATE INDEX IF NOT EXISTS AAAAAEY_Ware ON AAAAAEY (WareID, StockID);
