-- Bills stored for posting (Draft 3) and the session that stored them: they go when that session
-- ends, or at the next start of the server that ran it. Kept by the server only.
CREATE TABLE IF NOT EXISTS tv_pending (
  BillID    INTEGER NOT NULL PRIMARY KEY,
  Session   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Instance  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  -- The sale a till holds a recalled hung-up bill for: the same sale resumed on a new connection
  -- (or by the till that opens the same journal) takes the hold over.
  SaleKey   TEXT NOT NULL DEFAULT ''
);
