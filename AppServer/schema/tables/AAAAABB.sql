-- Posted sale-side goods rows. The columns every bill row table shares come from
-- columns/BillRow.sql; the bill store adds this table's own below them.
CREATE TABLE IF NOT EXISTS AAAAABB (
  -- @columns BillRow
);
CREATE INDEX IF NOT EXISTS AAAAABB_Ware ON AAAAABB (WareID);
CREATE INDEX IF NOT EXISTS AAAAABB_Bill ON AAAAABB (BillID);
