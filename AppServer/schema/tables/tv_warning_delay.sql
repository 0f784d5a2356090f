-- Silenced warnings of the warning book: one entry per kind and warned record (a bill, an order,
-- or for the partner kinds 7 and 8 a partner in one company; CompanyID is blank for the others).
-- DelayMode 1 cancels the warning for good, 2 postpones it while the business date is on or
-- before DelayDate. Written only by the warning methods.
CREATE TABLE IF NOT EXISTS tv_warning_delay (
  DelayID    INTEGER PRIMARY KEY AUTOINCREMENT,
  Kind       INTEGER NOT NULL DEFAULT 0,
  RecordID   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  CompanyID  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  DelayMode  INTEGER NOT NULL DEFAULT 1,
  DelayDate  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  OperatorID TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  SetTime    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  UNIQUE (Kind, RecordID, CompanyID)
);
