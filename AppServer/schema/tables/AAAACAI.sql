-- Repair items of the car-repair business (what work orders charge as labour): the fault they
-- mend (AAAACAR, -1 none) and the income account (AAAAAAC) their money books to.
CREATE TABLE IF NOT EXISTS AAAACAI (
  IndexID    INTEGER PRIMARY KEY,
  CodeName   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LongName   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Bopomofo   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  TroubleID  INTEGER NOT NULL DEFAULT -1,
  AccountId  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WorkTypeName TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  IsPackage  INTEGER NOT NULL DEFAULT 0,
  Memo       TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
CREATE INDEX IF NOT EXISTS AAAACAI_CodeName ON AAAACAI (CodeName);
