-- One signed row per change of a partner holding (tv_partner_stock): a posted bill's row or the
-- opening (BillID 0), with its date. Written only by the posting engine.
CREATE TABLE IF NOT EXISTS tv_partner_move (
  MoveID        INTEGER PRIMARY KEY AUTOINCREMENT,
  HoldingID     INTEGER NOT NULL DEFAULT 0,
  BillID        INTEGER NOT NULL DEFAULT 0,
  BillDetailID  INTEGER NOT NULL DEFAULT 0,
  BillType      INTEGER NOT NULL DEFAULT 0,
  Date          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Quantity      REAL NOT NULL DEFAULT 0,
  ReferQuantity REAL NOT NULL DEFAULT 0,
  SumTo         REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tv_partner_move_Bill ON tv_partner_move (BillID);
CREATE INDEX IF NOT EXISTS tv_partner_move_Holding ON tv_partner_move (HoldingID, Date);
