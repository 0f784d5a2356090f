-- The one-time rewrites of stored data this server has run on the account set, by name: each
-- runs once, at the first open by a server that knows it. Kept by the server only.
CREATE TABLE IF NOT EXISTS tv_data_step (
  Name      TEXT NOT NULL PRIMARY KEY COLLATE TSQL,
  DoneAt    TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
