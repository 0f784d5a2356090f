-- The auxiliary data tables: the page each is listed on, its caption, whether it is a primary one.
CREATE TABLE IF NOT EXISTS AAAAADW (
  TableName   TEXT NOT NULL PRIMARY KEY COLLATE TSQL,
  PageID      INTEGER NOT NULL DEFAULT 0,
  cnTableName TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  IsPrimary   INTEGER NOT NULL DEFAULT 0,
  OrderNo     INTEGER NOT NULL DEFAULT 0
);
