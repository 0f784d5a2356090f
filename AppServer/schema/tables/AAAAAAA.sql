-- Account balances per company: opening (SumTo00), current (SumTo) and the months of the fiscal
-- year (SumTo01-SumTo12), each signed by the account's nature (+ = increase). Written only by
-- posting and opening the books.
CREATE TABLE IF NOT EXISTS AAAAAAA (
  CompanyID TEXT NOT NULL COLLATE TSQL,
  AccountID TEXT NOT NULL COLLATE TSQL,
  SumTo     REAL NOT NULL DEFAULT 0,
  SumTo00   REAL NOT NULL DEFAULT 0,
  SumTo01   REAL NOT NULL DEFAULT 0,
  SumTo02   REAL NOT NULL DEFAULT 0,
  SumTo03   REAL NOT NULL DEFAULT 0,
  SumTo04   REAL NOT NULL DEFAULT 0,
  SumTo05   REAL NOT NULL DEFAULT 0,
  SumTo06   REAL NOT NULL DEFAULT 0,
  SumTo07   REAL NOT NULL DEFAULT 0,
  SumTo08   REAL NOT NULL DEFAULT 0,
  SumTo09   REAL NOT NULL DEFAULT 0,
  SumTo10   REAL NOT NULL DEFAULT 0,
  SumTo11   REAL NOT NULL DEFAULT 0,
  SumTo12   REAL NOT NULL DEFAULT 0,
  PRIMARY KEY (CompanyID, AccountID)
);
