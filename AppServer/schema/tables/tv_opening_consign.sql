-- The opening consignment stock: per company, kind (1 our goods consigned out to a client, 5 a
-- supplier's goods consigned to us), partner and ware the quantities and the amounts with and
-- without tax, the tax rate and the cost. The cost makes the opening of the consigned-out
-- (0000100008) and consigned-in (0000200003) subjects. BillID: the opening bill (151 or 155)
-- opening the books made of the row, 0 while the books are being opened.
CREATE TABLE IF NOT EXISTS tv_opening_consign (
  ConsignID     INTEGER PRIMARY KEY AUTOINCREMENT,
  CompanyID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Kind          INTEGER NOT NULL DEFAULT 1,
  ClientID      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareID        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Quantity      REAL NOT NULL DEFAULT 0,
  ReferQuantity REAL NOT NULL DEFAULT 0,
  SumTo         REAL NOT NULL DEFAULT 0,
  TaxSumTo      REAL NOT NULL DEFAULT 0,
  Tax           REAL NOT NULL DEFAULT 0,
  CostSumTo     REAL NOT NULL DEFAULT 0,
  BillID        INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX IF NOT EXISTS tv_opening_consign_Key ON tv_opening_consign (CompanyID, Kind, ClientID, WareID);
CREATE INDEX IF NOT EXISTS tv_opening_consign_Bill ON tv_opening_consign (BillID);
