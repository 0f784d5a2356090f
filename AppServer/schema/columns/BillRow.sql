-- The columns every bill row table shares (draft, order, sale, purchase and stock rows). A table
-- file takes them with the line "-- @columns BillRow" inside its CREATE TABLE; the schema loader
-- puts them there, and adds any of them an older account set lacks. Add a shared row column here.
BillDetailID  INTEGER PRIMARY KEY,
BillID        INTEGER NOT NULL DEFAULT 0,
BillType      INTEGER NOT NULL DEFAULT 0,
WareID        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
StockID       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
UnitID        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
CompanyID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
UnitRowNumber INTEGER NOT NULL DEFAULT 0,
Quantity      REAL NOT NULL DEFAULT 0,
ReferQuantity REAL NOT NULL DEFAULT 0,
Price         REAL NOT NULL DEFAULT 0,
SumTo         REAL NOT NULL DEFAULT 0,
TaxSumTo      REAL NOT NULL DEFAULT 0,
CostSumTo     REAL NOT NULL DEFAULT 0
