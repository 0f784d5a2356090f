-- Free repair items granted to a member card: FreeType 0 a fixed number of uses, 1 unlimited,
-- 2 a number per month; written only by the grant method.
CREATE TABLE IF NOT EXISTS tv_repair_free_grant (
  IndexID  INTEGER PRIMARY KEY AUTOINCREMENT,
  CardID   INTEGER NOT NULL DEFAULT 0,
  RepairID INTEGER NOT NULL DEFAULT 0,
  FreeType INTEGER NOT NULL DEFAULT 0,
  Quantity REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tv_repair_free_grant_Card ON tv_repair_free_grant (CardID, RepairID);
