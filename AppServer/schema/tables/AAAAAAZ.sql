-- Rows of retail bills: goods rows (1001), the money received into an account (1010) and the
-- rounding-off (1011). A row copied from another retail bill keeps that row's id.
CREATE TABLE IF NOT EXISTS AAAAAAZ (
  -- @columns BillRow
  CopyDetailID  INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS AAAAAAZ_Bill ON AAAAAAZ (BillID);
CREATE INDEX IF NOT EXISTS AAAAAAZ_Ware ON AAAAAAZ (WareID);
