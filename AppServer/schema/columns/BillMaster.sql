-- The columns both bill masters share (the bill index and the order bills). A table file takes
-- them with the line "-- @columns BillMaster" inside its CREATE TABLE; the schema loader puts them
-- there, and adds any of them an older account set lacks. Add a shared master column here.
BillID       INTEGER PRIMARY KEY AUTOINCREMENT,
BillType     INTEGER NOT NULL DEFAULT 0,
Number       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
Date         TEXT NOT NULL DEFAULT '' COLLATE TSQL,
ClientID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
PersonID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
StockID      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
CompanyID    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
AuditingMan  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
AuditingMan1 TEXT NOT NULL DEFAULT '' COLLATE TSQL,
AuditingMan2 TEXT NOT NULL DEFAULT '' COLLATE TSQL,
AuditingMan3 TEXT NOT NULL DEFAULT '' COLLATE TSQL,
AuditingMan4 TEXT NOT NULL DEFAULT '' COLLATE TSQL,
AuditingMan5 TEXT NOT NULL DEFAULT '' COLLATE TSQL,
Draft        INTEGER NOT NULL DEFAULT 0,
cwFlag       INTEGER NOT NULL DEFAULT 0,
ABillID      INTEGER NOT NULL DEFAULT 0,
SumTo        REAL NOT NULL DEFAULT 0,
Abolish      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
OldAbolish   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
Memo         TEXT NOT NULL DEFAULT '' COLLATE TSQL
