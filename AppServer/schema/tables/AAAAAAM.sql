-- Row-level restrictions of an operator on a master-data table.
CREATE TABLE IF NOT EXISTS AAAAAAM (
  PersonID  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  TableName TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  SelfID    TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
