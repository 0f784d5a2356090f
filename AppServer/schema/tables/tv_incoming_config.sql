-- The caller-ID options, one row per company.
CREATE TABLE IF NOT EXISTS tv_incoming_config (
  IndexID          INTEGER PRIMARY KEY,
  CompanyID        TEXT NOT NULL UNIQUE COLLATE TSQL,
  IncomingConfigID INTEGER NOT NULL DEFAULT 1,
  AutoRecord       INTEGER NOT NULL DEFAULT 0,
  AAAAABR          INTEGER NOT NULL DEFAULT 0
);
