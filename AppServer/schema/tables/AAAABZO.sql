-- Maintenance standards: per car series (by name; AllFit 1 every series) a repair item due every
-- BreakMileage or BreakTime days; ExeStandard 0 by mileage, 1 by time, 2 whichever comes first.
CREATE TABLE IF NOT EXISTS AAAABZO (
  IndexID      INTEGER PRIMARY KEY AUTOINCREMENT,
  CarClassName TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  AllFit       INTEGER NOT NULL DEFAULT 0,
  RepairID     INTEGER NOT NULL DEFAULT 0,
  BreakMileage REAL NOT NULL DEFAULT 0,
  BreakTime    REAL NOT NULL DEFAULT 0,
  FirstMileage REAL NOT NULL DEFAULT 0,
  SumTo        REAL NOT NULL DEFAULT 0,
  Quantity     REAL NOT NULL DEFAULT 0,
  WorkTypeName TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  IsPackage    INTEGER NOT NULL DEFAULT 0,
  ExeStandard  INTEGER NOT NULL DEFAULT 0,
  Memo         TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
CREATE INDEX IF NOT EXISTS AAAABZO_Repair ON AAAABZO (RepairID);
