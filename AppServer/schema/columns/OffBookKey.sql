-- What names one off-book row: company, client, ware, stock type and the five batch texts. A
-- table file takes them with the line "-- @columns OffBookKey".
CompanyID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
ClientID      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
WareID        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
StockType     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
BlockNumber   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
ProduceDate   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
OverdueDate   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
GermNumber    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
InspectNO     TEXT NOT NULL DEFAULT '' COLLATE TSQL
