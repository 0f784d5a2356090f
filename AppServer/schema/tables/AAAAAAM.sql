-- Record rights of an operator on a master-data table: one row per person, table and record, with
-- the five rights (1 allowed, 0 refused; CanData, seeing the stock, matters for stores only). A
-- record without a row is unrestricted.
CREATE TABLE IF NOT EXISTS AAAAAAM (
  PersonID  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  TableName TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  SelfID    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  CanQuery  INTEGER NOT NULL DEFAULT 1,
  CanAdd    INTEGER NOT NULL DEFAULT 1,
  CanModify INTEGER NOT NULL DEFAULT 1,
  CanDelete INTEGER NOT NULL DEFAULT 1,
  CanData   INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS AAAAAAM_Record ON AAAAAAM (PersonID, TableName, SelfID);
