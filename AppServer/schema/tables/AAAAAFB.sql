-- Opening stock lots, entered while the books are not yet open; opening the books copies them
-- into the current lots (AAAAAEY).
CREATE TABLE IF NOT EXISTS AAAAAFB (
  -- @columns StockLot
);
CREATE INDEX IF NOT EXISTS AAAAAFB_Ware ON AAAAAFB (WareID, StockID);
