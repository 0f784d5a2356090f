-- The units of a ware beyond its base unit (row numbers 1-3), each with its rate to the base unit,
-- barcode and prices; UnitName is the name of the unit record (AAAAAFN) UnitID names.
CREATE TABLE IF NOT EXISTS AAAAAFX (
  WareID        TEXT NOT NULL COLLATE TSQL,
  UnitRowNumber INTEGER NOT NULL DEFAULT 0,
  UnitID        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  UnitName      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  BarCode       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  UnitRate      REAL NOT NULL DEFAULT 1,
  PriceRetail   REAL NOT NULL DEFAULT 0,
  PrepPrice1    REAL NOT NULL DEFAULT 0,
  PrepPrice2    REAL NOT NULL DEFAULT 0,
  PrepPrice3    REAL NOT NULL DEFAULT 0,
  PrepPrice4    REAL NOT NULL DEFAULT 0,
  PrepPrice5    REAL NOT NULL DEFAULT 0,
  PrepPrice6    REAL NOT NULL DEFAULT 0,
  ShopPrice     REAL NOT NULL DEFAULT 0,
  AllotPrice    REAL NOT NULL DEFAULT 0,
  IntoPrice     REAL NOT NULL DEFAULT 0,
  StandardPrice REAL NOT NULL DEFAULT 0,
  PRIMARY KEY (WareID, UnitRowNumber)
);
CREATE INDEX IF NOT EXISTS AAAAAFX_BarCode ON AAAAAFX (BarCode);
