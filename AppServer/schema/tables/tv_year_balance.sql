-- The closing balances of a year closed with its bills kept (the multi-year year end): per year,
-- company and account, and per partner; the next year's openings. Kept by the server only.
CREATE TABLE IF NOT EXISTS tv_year_balance (
  FiscalYear TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  CompanyID  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  AccountID  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ClientID   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  SumTo      REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tv_year_balance_Year ON tv_year_balance (FiscalYear, CompanyID);
