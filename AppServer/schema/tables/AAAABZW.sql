-- Repair packages: a named set of repair items (tv_repair_package_item) and parts
-- (tv_repair_package_part).
CREATE TABLE IF NOT EXISTS AAAABZW (
  IndexID   INTEGER PRIMARY KEY AUTOINCREMENT,
  CodeName  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LongName  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  SumTo     REAL NOT NULL DEFAULT 0,
  Memo      TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
