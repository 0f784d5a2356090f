-- One signed row per change of an off-book stock row (AAAAAEQ): a posted bill's row, the tool
-- store, or the opening. AAAAAEQ = the sum of its rows here. Written only by the posting engine.
CREATE TABLE IF NOT EXISTS tv_offbook_move (
  MoveID        INTEGER PRIMARY KEY AUTOINCREMENT,
  IndexID       INTEGER NOT NULL DEFAULT 0,
  Source        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  BillID        INTEGER NOT NULL DEFAULT 0,
  BillDetailID  INTEGER NOT NULL DEFAULT 0,
  BillType      INTEGER NOT NULL DEFAULT 0,
  Date          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Quantity      REAL NOT NULL DEFAULT 0,
  ReferQuantity REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tv_offbook_move_Bill ON tv_offbook_move (BillID);
CREATE INDEX IF NOT EXISTS tv_offbook_move_Index ON tv_offbook_move (IndexID);
