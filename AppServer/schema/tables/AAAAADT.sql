-- Links of service-call bills (ServiceID) to the sale bills they serve (SellID), with the free
-- services promised and used and the services done under that link.
CREATE TABLE IF NOT EXISTS AAAAADT (
  IndexID       INTEGER PRIMARY KEY,
  ServiceID     INTEGER NOT NULL DEFAULT 0,
  SellID        INTEGER NOT NULL DEFAULT 0,
  ServiceCount  INTEGER NOT NULL DEFAULT 0,
  ServiceDone   INTEGER NOT NULL DEFAULT 0,
  SumServeCount INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS AAAAADT_Service ON AAAAADT (ServiceID);
CREATE INDEX IF NOT EXISTS AAAAADT_Sell ON AAAAADT (SellID);
