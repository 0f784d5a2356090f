-- What a session's last replacing save or row deletion took away from a stored bill, so that
-- undoing a failed save restores the bill instead of destroying it: one row per table row kept,
-- as its column names and their values as SQL literals. Kept by the server only.
CREATE TABLE IF NOT EXISTS tv_replace_snapshot (
  ID        INTEGER PRIMARY KEY AUTOINCREMENT,
  Session   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  BillID    INTEGER NOT NULL DEFAULT 0,
  TableName TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ColumnList TEXT NOT NULL DEFAULT '',
  RowData   TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS tv_replace_snapshot_Bill ON tv_replace_snapshot (Session, BillID);
