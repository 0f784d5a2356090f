-- The caller-ID blacklist: clients (ClientType 1, AAAAABY) and contacts (2, AAAAACG) whose
-- calls are picked up and hung up at once. A client is listed once per company.
CREATE TABLE IF NOT EXISTS AAAAABR (
  IndexID    INTEGER PRIMARY KEY,
  CompanyID  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ClientType INTEGER NOT NULL DEFAULT 0,
  ClientID   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Remark     TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
CREATE UNIQUE INDEX IF NOT EXISTS AAAAABR_Client ON AAAAABR (CompanyID, ClientType, ClientID);
