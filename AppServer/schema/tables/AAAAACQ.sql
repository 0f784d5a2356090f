-- Points log: every change of a card's points, signed, with the total after it. Kind 1 added by
-- hand, 2 redeemed, 3 earned by a bill, 6 taken back by a reversed bill.
CREATE TABLE IF NOT EXISTS AAAAACQ (
  LogID      INTEGER PRIMARY KEY,
  CardID     INTEGER NOT NULL DEFAULT 0,
  Date       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Kind       INTEGER NOT NULL DEFAULT 0,
  Points     REAL NOT NULL DEFAULT 0,
  Total      REAL NOT NULL DEFAULT 0,
  BillID     INTEGER NOT NULL DEFAULT 0,
  OperatorID TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Memo       TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
CREATE INDEX IF NOT EXISTS AAAAACQ_Card ON AAAAACQ (CardID);
