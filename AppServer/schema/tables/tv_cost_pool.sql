-- The running totals of each costing pool (ours): per company, ware, store and stock type, the
-- quantity of its lots and their value in whole cents, so a moving-average cost is read from one
-- row instead of summing every lot. OddLots counts the lots whose value is not in whole cents;
-- while there is one, the cost is summed from the lots. Kept by the triggers on AAAAAEY in the
-- transaction that changes the lots (and summed from the lots when a set gains the triggers).
CREATE TABLE IF NOT EXISTS tv_cost_pool (
  CompanyID TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareID    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  StockID   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  StockType INTEGER NOT NULL DEFAULT 0,
  Quantity  REAL NOT NULL DEFAULT 0,
  Cents     INTEGER NOT NULL DEFAULT 0,
  OddLots   INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (CompanyID, WareID, StockID, StockType)
) WITHOUT ROWID;
-- A ware's pools over every company and store (the stock limit alarms sum them per ware).
CREATE INDEX IF NOT EXISTS tv_cost_pool_Ware ON tv_cost_pool (WareID, StockType);
