-- Bill index: drafts (Draft 1, 3) and posted bills (Draft 2). Its columns are those both bill
-- masters share (columns/BillMaster.sql); the bill store adds this table's own below them.
CREATE TABLE IF NOT EXISTS AAAAABG (
  -- @columns BillMaster
  -- The services a sale bill has given (its term and free services are master columns) and the
  -- request, method, client's opinion and remark of a service-call bill.
  SumServeCount REAL NOT NULL DEFAULT 0,
  ServeCharge   REAL NOT NULL DEFAULT 0,
  ServeRequire  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ServeMethod   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  CustomerIdea  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ServeMemo     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  -- The department under the name the service bill's header reads it by.
  BranchID      TEXT COLLATE TSQL GENERATED ALWAYS AS (projectid) VIRTUAL
);
CREATE INDEX IF NOT EXISTS AAAAABG_Client ON AAAAABG (ClientID, BillType);
CREATE INDEX IF NOT EXISTS AAAAABG_Draft ON AAAAABG (Draft, BillType);
-- The bill lists run by date.
CREATE INDEX IF NOT EXISTS AAAAABG_Date ON AAAAABG (Draft, Date);
-- A period's statistics read the bills booked in it, then their lines.
CREATE INDEX IF NOT EXISTS AAAAABG_Period ON AAAAABG (FiscalYear, Period);
-- The first and last day of a fiscal year's posted bills, which bound the days of the year's lines
-- the sales and allot-out analysis reads: one step each instead of a pass over the year's bills.
CREATE INDEX IF NOT EXISTS AAAAABG_YearDate ON AAAAABG (FiscalYear, Draft, Date);
