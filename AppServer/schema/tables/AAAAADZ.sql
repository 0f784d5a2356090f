-- The field definitions of the auxiliary data tables: which column of AAAAADX a field is kept in,
-- its caption, its kind (0 text, 1 number, 2 yes/no, 3 fixed choices, 4 master-data link,
-- 5 car-repair link, 6 car-repair look-up list) and, for links, where its value and text come from.
CREATE TABLE IF NOT EXISTS AAAAADZ (
  TableName         TEXT NOT NULL COLLATE TSQL,
  FieldName         TEXT NOT NULL COLLATE TSQL,
  cnFieldName       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  FieldType         INTEGER NOT NULL DEFAULT 0,
  LinkTableName     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LinkFieldName     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LinkShowFieldName TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  OrderNo           INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (TableName, FieldName)
);
