-- The till's sale keys of the sale bills a till stored in the bill index (a sale posted at once,
-- a sale kept as a draft): one bill per key, so a post or a seal the till repeats after a lost
-- answer finds the bill the first one kept. Kept by the server only.
CREATE TABLE IF NOT EXISTS tv_sale_key (
  SaleKey TEXT NOT NULL PRIMARY KEY,
  BillID  INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tv_sale_key_Bill ON tv_sale_key (BillID);
