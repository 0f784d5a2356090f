-- Users of the account set: a staff record (AAAAADG.SelfID) that may log in, with its rights
-- string. PASSWORD stays empty: passwords live salted and hashed in the server's credential
-- store, out of reach of client SQL.
CREATE TABLE IF NOT EXISTS AAAAACV (
  PersonID    TEXT NOT NULL PRIMARY KEY COLLATE TSQL,
  PASSWORD    TEXT NOT NULL DEFAULT '',
  "LIMIT"     TEXT NOT NULL DEFAULT '',
  SysID       INTEGER NOT NULL DEFAULT 0,
  IsSupervisor INTEGER NOT NULL DEFAULT 0
);
