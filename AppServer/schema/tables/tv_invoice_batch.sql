-- Invoicing batches: a number issued to a session (its row with BillID 0) and the sale bills the
-- session gathered in it. They go when that session ends, or at the next start of the server
-- that ran it. Kept by the server only.
CREATE TABLE IF NOT EXISTS tv_invoice_batch (
  Batch     INTEGER NOT NULL,
  BillID    INTEGER NOT NULL,
  Session   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Instance  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PRIMARY KEY (Batch, BillID)
);
