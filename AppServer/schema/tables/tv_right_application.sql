-- Applications for rights: who applied for which rights string and why, and the audit that
-- approves it (AuditDate '1990-01-01' and AuditPassed 0 while not audited).
CREATE TABLE IF NOT EXISTS tv_right_application (
  IndexID       INTEGER PRIMARY KEY AUTOINCREMENT,
  CompanyID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ApplyPersonID TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ApplyDate     TEXT NOT NULL DEFAULT '',
  ApplyMemo     TEXT NOT NULL DEFAULT '',
  AuditPersonID TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  AuditSignID   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  AuditDate     TEXT NOT NULL DEFAULT '1990-01-01',
  AuditMemo     TEXT NOT NULL DEFAULT '',
  AuditPassed   INTEGER NOT NULL DEFAULT 0,
  RightsAdmin   INTEGER NOT NULL DEFAULT 0,
  SysID         INTEGER NOT NULL DEFAULT 0,
  "LIMIT"       TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS tv_right_application_Person ON tv_right_application (ApplyPersonID);
