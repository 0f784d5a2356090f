-- The tool store's journal: one row per add (1), delete (2), scrap (3) or loss (4) of a tool row
-- (AAAAAEQ of the tools stock type); the quantities are positive for an add and the amount taken
-- out, negative, for the others. Written only by the server's tool-store methods.
CREATE TABLE IF NOT EXISTS tv_tool_journal (
  JournalID     INTEGER PRIMARY KEY AUTOINCREMENT,
  Operation     INTEGER NOT NULL DEFAULT 0,
  CompanyID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Date          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareID        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PersonID      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Quantity      REAL NOT NULL DEFAULT 0,
  ReferQuantity REAL NOT NULL DEFAULT 0,
  BlockNumber   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ProduceDate   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  OverdueDate   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  GermNumber    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  InspectNO     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Memo          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  StockType     TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
