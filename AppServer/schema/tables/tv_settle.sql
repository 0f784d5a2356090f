-- What a receipt or payment settled: one row per open bill (Mode 0) or per open goods line of a
-- bill (Mode 1) it was set against. SettleBillID -100 (SettleType 100) is the party's opening
-- balance of the money bill's side. JieSumTo is what the settlement grid loads back (by bill the
-- amount's effect, by ware the amount); Effect is the row's change of the party's net receivable,
-- counted into an item's open amount while the money bill is posted and not reversed. Written only
-- by the ledger's settlement methods.
CREATE TABLE IF NOT EXISTS tv_settle (
  SettleID       INTEGER PRIMARY KEY AUTOINCREMENT,
  BillID         INTEGER NOT NULL DEFAULT 0,
  SettleBillID   INTEGER NOT NULL DEFAULT 0,
  SettleType     INTEGER NOT NULL DEFAULT 0,
  SettleDetailID INTEGER NOT NULL DEFAULT 0,
  WareID         TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ClientID       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  CompanyID      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Mode           INTEGER NOT NULL DEFAULT 0,
  Quantity       REAL NOT NULL DEFAULT 0,
  JieSumTo       REAL NOT NULL DEFAULT 0,
  Effect         REAL NOT NULL DEFAULT 0
);
-- A money bill's rows, by the item they settle, with their Effect: each save call sums what the
-- bill settled of one item and in all from this index alone.
DROP INDEX IF EXISTS tv_settle_Bill;
CREATE INDEX IF NOT EXISTS tv_settle_BillItem ON tv_settle (BillID, SettleBillID, Effect);
-- What was settled of an item or line, by whom, with the figures its open amount sums: an item's
-- open amount (the lists, every save's check) reads this index alone.
DROP INDEX IF EXISTS tv_settle_Settled;
CREATE INDEX IF NOT EXISTS tv_settle_SettledBy ON tv_settle (SettleBillID, SettleDetailID, BillID, Mode, Effect, Quantity);
CREATE INDEX IF NOT EXISTS tv_settle_Client ON tv_settle (ClientID, SettleBillID);
