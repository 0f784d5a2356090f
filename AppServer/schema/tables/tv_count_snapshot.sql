-- A store's own lots as they stood when its stock count was prepared, dated with the business
-- date; a count is compared with them. A preparation is a header row (no ware) followed by its
-- lots, inserted in one transaction: its lots are the rows after it up to the next header. The
-- header's UsedBy names the generation of loss and overflow drafts made from it (0: not used
-- yet); the lots' UsedBy is not read. BatchKey is the batch a lot is compared under, fixed with
-- the lot (0 for a ware costed on average; empty in preparations older than the column, which
-- work it out when compared). Kept by the server only.
CREATE TABLE IF NOT EXISTS tv_count_snapshot (
  SnapID        INTEGER PRIMARY KEY AUTOINCREMENT,
  CompanyID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  StockID       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PositionID    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareID        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareOrder     INTEGER NOT NULL DEFAULT 0,
  BatchKey      INTEGER,
  BlockNumber   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ProduceDate   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  OverdueDate   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Quantity      REAL NOT NULL DEFAULT 0,
  ReferQuantity REAL NOT NULL DEFAULT 0,
  SumTo         REAL NOT NULL DEFAULT 0,
  Date          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  UsedBy        INTEGER NOT NULL DEFAULT 0
);
-- The headers only: a store's preparations, and where the next one begins.
DROP INDEX IF EXISTS tv_count_snapshot_Store;
CREATE INDEX IF NOT EXISTS tv_count_snapshot_Head ON tv_count_snapshot (CompanyID, StockID, UsedBy) WHERE WareID = '';
CREATE INDEX IF NOT EXISTS tv_count_snapshot_Next ON tv_count_snapshot (SnapID) WHERE WareID = '';
