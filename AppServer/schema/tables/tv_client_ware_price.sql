-- Price tracking per ware, client and unit: the last purchase and the last sale with their
-- quantities, prices, discounts and dates, and a mark the user sets for printing.
CREATE TABLE IF NOT EXISTS tv_client_ware_price (
  WareID       TEXT NOT NULL COLLATE TSQL,
  ClientID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  UnitID       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  BuyQty       REAL NOT NULL DEFAULT 0,
  BuyPrice     REAL NOT NULL DEFAULT 0,
  BuyDiscount  REAL NOT NULL DEFAULT 0,
  BuyDate      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  SellQty      REAL NOT NULL DEFAULT 0,
  SellPrice    REAL NOT NULL DEFAULT 0,
  SellDiscount REAL NOT NULL DEFAULT 0,
  SellDate     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  IsPrint      INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (WareID, ClientID, UnitID)
);
CREATE INDEX IF NOT EXISTS tv_client_ware_price_Client ON tv_client_ware_price (ClientID);
