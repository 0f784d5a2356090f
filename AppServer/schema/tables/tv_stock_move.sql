-- One row per stock movement of a posted bill, signed (+ into stock, - out of stock): the lot it
-- touched and the value it moved. A row of quantity 0 takes the residue of an emptied lot out of
-- stock. Current lots = opening lots + these rows. Written only by the posting engine.
CREATE TABLE IF NOT EXISTS tv_stock_move (
  MoveID        INTEGER PRIMARY KEY AUTOINCREMENT,
  BillID        INTEGER NOT NULL DEFAULT 0,
  BillDetailID  INTEGER NOT NULL DEFAULT 0,
  BillType      INTEGER NOT NULL DEFAULT 0,
  Date          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  CompanyID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareID        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  StockID       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PositionID    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  IndexID       INTEGER NOT NULL DEFAULT 0,
  StockType     INTEGER NOT NULL DEFAULT 0,
  Quantity      REAL NOT NULL DEFAULT 0,
  ReferQuantity REAL NOT NULL DEFAULT 0,
  SumTo         REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tv_stock_move_Bill ON tv_stock_move (BillID);
CREATE INDEX IF NOT EXISTS tv_stock_move_Ware ON tv_stock_move (WareID, StockID);
