-- Account types: the payer classes of a work order's rows; AccountCode the payer letter (C
-- customer, I internal, W warranty, P insurance). SysRow rows are the system's and stay.
CREATE TABLE IF NOT EXISTS AAAABXD (
  IndexID     INTEGER PRIMARY KEY AUTOINCREMENT,
  CodeName    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LongName    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  AccountCode TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Formula     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  IsAvailToBP INTEGER NOT NULL DEFAULT 0,
  Memo        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  SysRow      INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS AAAABXD_CodeName ON AAAABXD (CodeName);
