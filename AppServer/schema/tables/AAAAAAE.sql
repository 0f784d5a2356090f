-- The finance package's bill mapping: for a bill type, a subject of ours tied to one of the
-- package's subjects (AAAAAGE) and a direction (0 "+", 1 "-"); one row per bill type and subject.
CREATE TABLE IF NOT EXISTS AAAAAAE (
  IndexID     INTEGER PRIMARY KEY,
  BillType    INTEGER NOT NULL DEFAULT 0,
  AccountID   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  CWAccountID TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Direction   INTEGER NOT NULL DEFAULT 0
);
