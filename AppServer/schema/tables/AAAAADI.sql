-- Storage positions (StockID: the store they belong to).
CREATE TABLE IF NOT EXISTS AAAAADI (
  SelfID    TEXT NOT NULL PRIMARY KEY COLLATE TSQL,
  ParentID  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  NodeSum   INTEGER NOT NULL DEFAULT 0,
  NodeIndex INTEGER NOT NULL DEFAULT 0,
  isStop    INTEGER NOT NULL DEFAULT 0,
  Deleted   INTEGER NOT NULL DEFAULT 0,
  OrderNo   INTEGER NOT NULL DEFAULT 0,
  IndexID   INTEGER NOT NULL DEFAULT 0,
  CodeName  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LongName  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ShortName TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Bopomofo  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Memo      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  StockID   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  AllotRow       INTEGER NOT NULL DEFAULT 0,
  -- The position's cell on its store's shelf grid: column and row from 1; 0 = not placed.
  CapacityX INTEGER NOT NULL DEFAULT 0,
  CapacityY INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS AAAAADI_Store ON AAAAADI (StockID);
-- A save looks for another live position of the same code.
CREATE INDEX IF NOT EXISTS AAAAADI_Code ON AAAAADI (CodeName);
-- New ids: the highest child of a class, read from the top of this index.
CREATE INDEX IF NOT EXISTS AAAAADI_ParentSelf ON AAAAADI (ParentID, SelfID);
-- A new position takes the next IndexID: MAX read from the top of this index, not a scan.
CREATE INDEX IF NOT EXISTS AAAAADI_IndexID ON AAAAADI (IndexID);
