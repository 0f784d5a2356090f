-- Stored-value log: every change of a card's balance, signed (+ credit, - spending), with the
-- balance after it. Kind 1 top-up, 2 withdrawal, 3 spending on a bill, 4 refund of a failed bill,
-- 5 correction of a failed chip write, 6 a reversed bill's value given back or taken back, 7 the
-- reversal undone, 8 a return paid back onto the card. ChipOwed 1: a change the server made by
-- itself (a till's bill that died after the card paid for it) that the card's chip does not have
-- yet; the next till that reads the card writes it to the chip and clears the mark. SaleKey: the
-- till's key of the sale a spending or a return credit is for, so a charge repeated after a lost
-- answer is answered from its first entry.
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
  Memo       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ChipOwed   INTEGER NOT NULL DEFAULT 0,
  SaleKey    TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS AAAAACR_Card ON AAAAACR (CardID);
CREATE INDEX IF NOT EXISTS AAAAACR_Bill ON AAAAACR (BillID);
CREATE INDEX IF NOT EXISTS AAAAACR_SaleKey ON AAAAACR (SaleKey) WHERE SaleKey <> '';
