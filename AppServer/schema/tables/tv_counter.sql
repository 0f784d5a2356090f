-- The server's id sequences (BillID over every bill master, BillDetailID over every bill row
-- table): the last id given. Kept by the server only.
CREATE TABLE IF NOT EXISTS tv_counter (
  Name   TEXT NOT NULL PRIMARY KEY COLLATE TSQL,
  Value  INTEGER NOT NULL DEFAULT 0
);
