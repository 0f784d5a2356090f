-- Accounting periods, and the marks of the month closes (Closed 1, with the month's name).
CREATE TABLE IF NOT EXISTS AAAAADF (
  FiscalYear TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Period     INTEGER NOT NULL DEFAULT 0,
  StartDate  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  EndDate    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Closed     INTEGER NOT NULL DEFAULT 0,
  MonthName  TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
