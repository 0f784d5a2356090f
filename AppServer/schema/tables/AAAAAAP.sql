-- Posted purchase-side goods rows. The columns every bill row table shares come from
-- columns/BillRow.sql; the bill store adds this table's own below them.
CREATE TABLE IF NOT EXISTS AAAAAAP (
  -- @columns BillRow
);
CREATE INDEX IF NOT EXISTS AAAAAAP_Ware ON AAAAAAP (WareID);
CREATE INDEX IF NOT EXISTS AAAAAAP_Bill ON AAAAAAP (BillID);
