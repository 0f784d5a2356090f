-- Stock-count rows: what one staff member counted of a ware (and batch and position) in a store
-- on the count date, beside the book figures of that date. UpdateTag is the tag of the save that
-- last wrote the row: a save re-tags what it keeps and clears the rest of that member's count.
CREATE TABLE IF NOT EXISTS AAAAAEH (
  GoodIndexID        INTEGER PRIMARY KEY AUTOINCREMENT,
  CompanyID          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PersonID           TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  StockID            TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PositionID         TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareID             TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareOrder          INTEGER NOT NULL DEFAULT 0,
  CostingMode        INTEGER NOT NULL DEFAULT 0,
  BlockNumber        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ProduceDate        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  OverdueDate        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Text1              TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Text2              TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  [Date]             TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Quantity           REAL NOT NULL DEFAULT 0,
  ReferQuantity      REAL NOT NULL DEFAULT 0,
  SumTo              REAL NOT NULL DEFAULT 0,
  CheckedNumber      REAL NOT NULL DEFAULT 0,
  CheckedReferNumber REAL NOT NULL DEFAULT 0,
  UpdateTag          INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX IF NOT EXISTS AAAAAEH_Key ON AAAAAEH (CompanyID, PersonID, StockID, PositionID, WareID, WareOrder, BlockNumber,
                                                         ProduceDate);
CREATE INDEX IF NOT EXISTS AAAAAEH_Store ON AAAAAEH (StockID, CompanyID, PersonID);
-- Whether a ware already has counts in a store (a terminal's count line).
CREATE INDEX IF NOT EXISTS AAAAAEH_Ware ON AAAAAEH (WareID, StockID, CompanyID);
