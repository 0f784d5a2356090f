-- Money and ledger lines of posted bills: the money rows entered on a bill (Orientation 1010,
-- 1011, 1013, account rows) as sent, and the lines posting generates (Orientation 0). Its ids
-- come from the one row-id sequence of every bill row table.
CREATE TABLE IF NOT EXISTS AAAAAAN (
  -- @columns BillRow
  Period      INTEGER NOT NULL DEFAULT 0,
  IsSaveCard  INTEGER NOT NULL DEFAULT 0,
  -- 2 marks a line that carries the year's profit over (the statements leave those out).
  type        INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS AAAAAAN_Bill ON AAAAAAN (BillID);
CREATE INDEX IF NOT EXISTS AAAAAAN_Account ON AAAAAAN (AccountID, Date);
-- A partner's lines by account and date: its balance at a date and its books.
CREATE INDEX IF NOT EXISTS AAAAAAN_Client ON AAAAAAN (ClientID, AccountID, Date);
