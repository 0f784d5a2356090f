-- Off-book stock: goods kept outside the books (collect and pay, tools lent), per company,
-- client, ware, stock type (a kind-T record of AAAAADM) and batch texts. Current = the sum of its
-- log tv_offbook_move. Written only by the posting engine.
CREATE TABLE IF NOT EXISTS AAAAAEQ (
  IndexID       INTEGER PRIMARY KEY AUTOINCREMENT,
  -- @columns OffBookKey
  Quantity      REAL NOT NULL DEFAULT 0,
  ReferQuantity REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS AAAAAEQ_Key ON AAAAAEQ (CompanyID, ClientID, WareID, StockType);
