-- The lines of a promotion plan (AAAAAFM). WareID a ware, or with IsClass 1 a ware class whose
-- wares it covers. Prices and Discount (a fraction, 1 none) for kinds 'P' and 'D', BuyQuantity and
-- GiftQuantity for 'G', SpendSumTo and BackSumTo for 'S'.
CREATE TABLE IF NOT EXISTS AAAAAFL (
  LineID       INTEGER PRIMARY KEY,
  PlanID       INTEGER NOT NULL,
  LineNo       INTEGER NOT NULL DEFAULT 0,
  WareID       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  IsClass      INTEGER NOT NULL DEFAULT 0,
  SalePrice    REAL NOT NULL DEFAULT 0,
  RetailPrice  REAL NOT NULL DEFAULT 0,
  Discount     REAL NOT NULL DEFAULT 0,
  BuyQuantity  REAL NOT NULL DEFAULT 0,
  GiftQuantity REAL NOT NULL DEFAULT 0,
  SpendSumTo   REAL NOT NULL DEFAULT 0,
  BackSumTo    REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS AAAAAFL_plan ON AAAAAFL (PlanID, LineNo);
CREATE INDEX IF NOT EXISTS AAAAAFL_ware ON AAAAAFL (WareID);
