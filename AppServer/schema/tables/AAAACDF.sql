-- Levies (mall commissions) of a ware: up to four numbered rows, by rate of the amount
-- (LevyMode 0) or a fixed sum (LevyMode 1).
CREATE TABLE IF NOT EXISTS AAAACDF (
  WareID    TEXT NOT NULL COLLATE TSQL,
  LevyIndex INTEGER NOT NULL DEFAULT 0,
  LevyName  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LevyMode  INTEGER NOT NULL DEFAULT 0,
  LevyRate  REAL NOT NULL DEFAULT 0,
  LevySumTo REAL NOT NULL DEFAULT 0,
  PRIMARY KEY (WareID, LevyIndex)
);
