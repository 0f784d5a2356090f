-- A ware's stock limits in one store, where they differ from its all-store limits (the ware's
-- WarningUP and WarningDown); 0 is no limit. A store without a row sees the all-store limits.
CREATE TABLE IF NOT EXISTS tv_stock_limit (
  WareID      TEXT NOT NULL COLLATE TSQL,
  StoreID     TEXT NOT NULL COLLATE TSQL,
  WarningUp   REAL NOT NULL DEFAULT 0,
  WarningDown REAL NOT NULL DEFAULT 0,
  PRIMARY KEY (WareID, StoreID)
);
CREATE INDEX IF NOT EXISTS tv_stock_limit_Store ON tv_stock_limit (StoreID, WareID);
