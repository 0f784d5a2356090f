-- Opening off-book rows sent by one session under a grid save's mark, waiting for the commit that
-- makes them a client's rows (tv_offbook_opening). A session's rows go when it ends. Written only
-- by the server's opening methods.
CREATE TABLE IF NOT EXISTS tv_offbook_opening_stage (
  StageID       INTEGER PRIMARY KEY AUTOINCREMENT,
  Session       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Mark          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  CompanyID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareID        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  StockType     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  BlockNumber   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ProduceDate   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  OverdueDate   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  GermNumber    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  InspectNO     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Quantity      REAL NOT NULL DEFAULT 0,
  ReferQuantity REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tv_offbook_opening_stage_Mark ON tv_offbook_opening_stage (Session, Mark);
