-- Balances of a client per company, each with its opening twin, the limits and the days a client has to pay.
CREATE TABLE IF NOT EXISTS AAAAABW (
  ClientID            TEXT NOT NULL COLLATE TSQL,
  CompanyID           TEXT NOT NULL COLLATE TSQL,
  ReceiveSumTo        REAL NOT NULL DEFAULT 0,
  PayableSumTo        REAL NOT NULL DEFAULT 0,
  PreReceiveSumTo     REAL NOT NULL DEFAULT 0,
  PrePayableSumTo     REAL NOT NULL DEFAULT 0,
  InitReceiveSumTo    REAL NOT NULL DEFAULT 0,
  InitPayableSumTo    REAL NOT NULL DEFAULT 0,
  InitPreReceiveSumTo REAL NOT NULL DEFAULT 0,
  InitPrePayableSumTo REAL NOT NULL DEFAULT 0,
  ReceiveLimit        REAL NOT NULL DEFAULT 0,
  PayableLimit        REAL NOT NULL DEFAULT 0,
  ReceiveTimeLimit    INTEGER NOT NULL DEFAULT 0,   -- days a receivable may stay open
  PRIMARY KEY (ClientID, CompanyID)
);
