-- Goods held with or for partners, per company, code, client and ware: 9999999999 lent to the
-- client, 9999999998 borrowed from it, 9999999997 at a manufacturer for repair, 9999999996 a
-- customer's goods in for repair, and the consignment codes. Current = the sum of its log
-- tv_partner_move (the opening included). Written only by the posting engine.
CREATE TABLE IF NOT EXISTS tv_partner_stock (
  HoldingID     INTEGER PRIMARY KEY AUTOINCREMENT,
  CompanyID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Code          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ClientID      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareID        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Quantity      REAL NOT NULL DEFAULT 0,
  ReferQuantity REAL NOT NULL DEFAULT 0,
  SumTo         REAL NOT NULL DEFAULT 0
);
-- Not unique: merging two partners or wares may leave two rows of one key, read as their sum.
CREATE INDEX IF NOT EXISTS tv_partner_stock_Key ON tv_partner_stock (CompanyID, Code, ClientID, WareID);
