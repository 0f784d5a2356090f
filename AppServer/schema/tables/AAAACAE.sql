-- Additional items a work order carries besides repair items and parts: PlusCode OP bought-in,
-- MA material, OC subcontracted, Q other; AccountId the income account (AAAAAAC).
CREATE TABLE IF NOT EXISTS AAAACAE (
  IndexID          INTEGER PRIMARY KEY AUTOINCREMENT,
  CodeName         TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LongName         TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  AccountId        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PlusCode         TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareType         TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Unit             TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  CostPrice        REAL NOT NULL DEFAULT 0,
  AddRate          REAL NOT NULL DEFAULT 0,
  Price            REAL NOT NULL DEFAULT 0,
  PrintItemEnable  INTEGER NOT NULL DEFAULT 0,
  PrintTimeEnable  INTEGER NOT NULL DEFAULT 0,
  PrintPriceEnable INTEGER NOT NULL DEFAULT 0,
  Memo             TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
CREATE INDEX IF NOT EXISTS AAAACAE_CodeName ON AAAACAE (CodeName);
