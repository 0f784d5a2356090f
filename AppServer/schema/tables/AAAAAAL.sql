-- Who may audit which level of which bill type.
CREATE TABLE IF NOT EXISTS AAAAAAL (
  BillType    INTEGER NOT NULL DEFAULT 0,
  AuditLevel  INTEGER NOT NULL DEFAULT 0,
  PersonID    TEXT NOT NULL COLLATE TSQL,
  PRIMARY KEY (BillType, AuditLevel, PersonID)
);
