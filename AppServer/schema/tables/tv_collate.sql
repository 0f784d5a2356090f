-- What the trading-partner statement keeps per bill row (BillDetailID, one sequence over all row
-- tables): the group the user put it in, the reconciliation mark, the amount invoiced of it and a
-- memo. TableName names the row's table as the statement listed it. Written only by the ledger's
-- statement methods; a reversal copies none, and deleting a reversed pair drops the rows of both.
CREATE TABLE IF NOT EXISTS tv_collate (
  BillDetailID  INTEGER PRIMARY KEY,
  BillID        INTEGER NOT NULL DEFAULT 0,
  BillType      INTEGER NOT NULL DEFAULT 0,
  TableName     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  GroupNo       INTEGER NOT NULL DEFAULT 0,
  Mark          INTEGER NOT NULL DEFAULT 0,
  InvoiceSumTo  REAL NOT NULL DEFAULT 0,
  Memo          TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
CREATE INDEX IF NOT EXISTS tv_collate_Bill ON tv_collate (BillID);
