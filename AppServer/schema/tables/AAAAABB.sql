-- Posted sale-side goods rows. The columns every bill row table shares come from
-- columns/BillRow.sql; the bill store adds this table's own below them.
CREATE TABLE IF NOT EXISTS AAAAABB (
  -- @columns BillRow
);
CREATE INDEX IF NOT EXISTS AAAAABB_Ware ON AAAAABB (WareID);
CREATE INDEX IF NOT EXISTS AAAAABB_Bill ON AAAAABB (BillID);
-- A period's lines for a pass over every ware (the sales analysis at its root): the day first,
-- then all that pass reads, so it reads this index alone. Its condition holds for every row but is
-- a term only that pass writes, so no other statement's plan can take it.
CREATE INDEX IF NOT EXISTS AAAAABB_DayLines ON AAAAABB (Date, BillType, WareID, StockID, CompanyID, BillID, Quantity, ReferQuantity,
  TaxSumTo) WHERE Date >= '';
