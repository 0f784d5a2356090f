-- Stored-value log: every change of a card's balance, signed (+ credit, - spending), with the
-- balance after it. Kind 1 top-up, 2 withdrawal, 3 spending on a bill, 4 refund of a failed bill,
-- 5 correction of a failed chip write, 6 credit of a reversed bill.
CREATE TABLE IF NOT EXISTS AAAAACR (
  LogID      INTEGER PRIMARY KEY,
  CardID     INTEGER NOT NULL DEFAULT 0,
  Date       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Kind       INTEGER NOT NULL DEFAULT 0,
  SumTo      REAL NOT NULL DEFAULT 0,
  Balance    REAL NOT NULL DEFAULT 0,
  BillID     INTEGER NOT NULL DEFAULT 0,
  BillType   INTEGER NOT NULL DEFAULT 0,
  OperatorID TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Memo       TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
CREATE INDEX IF NOT EXISTS AAAAACR_Card ON AAAAACR (CardID);
CREATE INDEX IF NOT EXISTS AAAAACR_Bill ON AAAAACR (BillID);
