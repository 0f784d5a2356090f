-- A store's own lots as they stood when its stock count was prepared, dated with the business
-- date; a count is compared with them. UsedBy names the generation of loss and overflow drafts
-- made from them (0: not used yet). Kept by the server only.
CREATE TABLE IF NOT EXISTS tv_count_snapshot (
  SnapID        INTEGER PRIMARY KEY AUTOINCREMENT,
  CompanyID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  StockID       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PositionID    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareID        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareOrder     INTEGER NOT NULL DEFAULT 0,
  BlockNumber   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ProduceDate   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  OverdueDate   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Quantity      REAL NOT NULL DEFAULT 0,
  ReferQuantity REAL NOT NULL DEFAULT 0,
  SumTo         REAL NOT NULL DEFAULT 0,
  Date          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  UsedBy        INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tv_count_snapshot_Store ON tv_count_snapshot (CompanyID, StockID, UsedBy);
