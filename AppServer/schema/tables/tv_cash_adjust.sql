-- The cash and bank daily report's manual adjustments: per company, subject and reported period
-- (its first and last day), the receivable and the payable adjustment. Written only by the
-- ledger's QueryCashDayReport.
CREATE TABLE IF NOT EXISTS tv_cash_adjust (
  CompanyID    TEXT NOT NULL COLLATE TSQL,
  AccountID    TEXT NOT NULL COLLATE TSQL,
  StartDate    TEXT NOT NULL COLLATE TSQL,
  EndDate      TEXT NOT NULL COLLATE TSQL,
  ReceiveSumTo REAL NOT NULL DEFAULT 0,
  PayableSumTo REAL NOT NULL DEFAULT 0,
  PRIMARY KEY (CompanyID, AccountID, StartDate, EndDate)
);
