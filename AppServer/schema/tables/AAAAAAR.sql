-- Goods rows of drafts. The columns every bill row table shares come from
-- columns/BillRow.sql; the bill store adds this table's own below them.
CREATE TABLE IF NOT EXISTS AAAAAAR (
  -- @columns BillRow
);
CREATE INDEX IF NOT EXISTS AAAAAAR_Ware ON AAAAAAR (WareID);
CREATE INDEX IF NOT EXISTS AAAAAAR_Bill ON AAAAAAR (BillID);
