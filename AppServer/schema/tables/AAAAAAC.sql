-- The account tree: ids of five characters per level; the six roots and the fixed accounts the
-- client knows by constant name are seeded with every new account set.
CREATE TABLE IF NOT EXISTS AAAAAAC (
  SelfID      TEXT NOT NULL PRIMARY KEY COLLATE TSQL,
  ParentID    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  NodeSum     INTEGER NOT NULL DEFAULT 0,
  NodeIndex   INTEGER NOT NULL DEFAULT 0,
  isStop      INTEGER NOT NULL DEFAULT 0,
  Deleted     INTEGER NOT NULL DEFAULT 0,
  OrderNo     INTEGER NOT NULL DEFAULT 0,
  IndexID     INTEGER NOT NULL DEFAULT 0,
  CodeName    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LongName    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Bopomofo    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Memo        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  SumTo       REAL NOT NULL DEFAULT 0,
  SumTo00     REAL NOT NULL DEFAULT 0,
  AllotRow       INTEGER NOT NULL DEFAULT 0,
  ShortName      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ForRetail      INTEGER NOT NULL DEFAULT 0,
  -- The finance package's subject (AAAAAGE) this subject maps to; empty: none.
  CWAccountID    TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
-- New ids: the highest child of a class, read from the top of this index.
CREATE INDEX IF NOT EXISTS AAAAAAC_ParentSelf ON AAAAAAC (ParentID, SelfID);
