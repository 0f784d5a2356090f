-- The uses of a card's free items: one row per free row a settlement took, deleted by its undo.
CREATE TABLE IF NOT EXISTS tv_repair_free_use (
  IndexID   INTEGER PRIMARY KEY AUTOINCREMENT,
  CardID    INTEGER NOT NULL DEFAULT 0,
  RepairID  INTEGER NOT NULL DEFAULT 0,
  BillID    INTEGER NOT NULL DEFAULT 0,
  DetailID  INTEGER NOT NULL DEFAULT 0,
  Quantity  REAL NOT NULL DEFAULT 0,
  UseDate   TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
CREATE INDEX IF NOT EXISTS tv_repair_free_use_Card ON tv_repair_free_use (CardID, RepairID);
