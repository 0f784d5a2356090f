-- Payment lines of a work order: Orientation 9 cashier, 0 deposit; AccountCode the payer (C or I),
-- AccountID the money account; Staged lines wait for the closing call that takes them.
CREATE TABLE IF NOT EXISTS AAAABXI (
  IndexID     INTEGER PRIMARY KEY AUTOINCREMENT,
  BillID      INTEGER NOT NULL DEFAULT 0,
  Orientation INTEGER NOT NULL DEFAULT 0,
  AccountCode TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  AccountID   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  SumTo       REAL NOT NULL DEFAULT 0,
  Date        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ClientID    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PersonID    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PayType     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Staged      INTEGER NOT NULL DEFAULT 0,
  ChannelNo   TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
CREATE INDEX IF NOT EXISTS AAAABXI_Bill ON AAAABXI (BillID, Orientation);
