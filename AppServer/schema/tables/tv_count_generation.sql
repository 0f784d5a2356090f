-- One generation of loss and overflow drafts made from a store's stock count: the drafts (0 when
-- none of that kind) and the count date, so a re-count takes the whole generation back. Kept by
-- the server only.
CREATE TABLE IF NOT EXISTS tv_count_generation (
  GenID       INTEGER PRIMARY KEY AUTOINCREMENT,
  CompanyID   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  StockID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  CountDate   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LoseBillID  INTEGER NOT NULL DEFAULT 0,
  SpillBillID INTEGER NOT NULL DEFAULT 0
);
