-- The opening records of goods held with or for partners, per company, code, client and ware:
-- 9999999999 lent, 9999999998 borrowed, 9999999996 a customer's goods in for repair, 9999999997
-- at a manufacturer, and the consignment codes (entered while the books are being opened, or
-- written by the year end from the closing holdings). Opening the books carries each record into
-- tv_partner_stock with one opening tv_partner_move row.
CREATE TABLE IF NOT EXISTS tv_partner_stock_init (
  InitID        INTEGER PRIMARY KEY AUTOINCREMENT,
  CompanyID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Code          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ClientID      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareID        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Quantity      REAL NOT NULL DEFAULT 0,
  ReferQuantity REAL NOT NULL DEFAULT 0,
  SumTo         REAL NOT NULL DEFAULT 0,
  Price         REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tv_partner_stock_init_Key ON tv_partner_stock_init (CompanyID, Code, ClientID, WareID);
