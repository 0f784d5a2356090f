-- Numbered on/off configuration items of the account set: STATS 1 = on; NUMBER is the page of
-- the configuration dialog that lists the item (1 bill entry, 2 queries and accounts, 3 other).
CREATE TABLE IF NOT EXISTS AAAAAFQ (
  "Order"     INTEGER NOT NULL PRIMARY KEY,
  STATS       INTEGER NOT NULL DEFAULT 0,
  NUMBER      INTEGER NOT NULL DEFAULT 0,
  ShortName   TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
