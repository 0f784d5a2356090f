-- Rows of order bills. The columns every bill row table shares come from
-- columns/BillRow.sql; the bill store adds this table's own below them.
CREATE TABLE IF NOT EXISTS AAAAAAX (
  -- @columns BillRow
  ToQuantity      REAL NOT NULL DEFAULT 0,  -- delivered, in base units
  ToReferQuantity REAL NOT NULL DEFAULT 0   -- delivered, in the reference unit
);
CREATE INDEX IF NOT EXISTS AAAAAAX_Ware ON AAAAAAX (WareID);
CREATE INDEX IF NOT EXISTS AAAAAAX_Bill ON AAAAAAX (BillID);
