-- Posted stock goods rows. The columns every bill row table shares come from
-- columns/BillRow.sql; the bill store adds this table's own below them.
CREATE TABLE IF NOT EXISTS AAAAAAT (
  -- @columns BillRow
  ToQuantity    REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS AAAAAAT_Ware ON AAAAAAT (WareID);
CREATE INDEX IF NOT EXISTS AAAAAAT_Bill ON AAAAAAT (BillID);
