-- Who may audit which level of which bill type.
CREATE TABLE IF NOT EXISTS AAAAAAL (
  BillType    INTEGER NOT NULL DEFAULT 0,
  Auditing  INTEGER NOT NULL DEFAULT 0,
  PersonID    TEXT NOT NULL COLLATE TSQL,
  PRIMARY KEY (BillType, Auditing, PersonID)
);
