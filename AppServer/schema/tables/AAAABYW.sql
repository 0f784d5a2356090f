-- Car-repair work orders: one row per repair bill (STBillID = the bill's BillID), with the car,
-- the progress and the insurance links the journal and the repair forms read. The repair
-- subsystem fills it; until then the journal's reversal check finds it empty.
CREATE TABLE IF NOT EXISTS AAAABYW (
  IndexID             INTEGER PRIMARY KEY AUTOINCREMENT,
  STBillID            INTEGER NOT NULL DEFAULT 0,
  CarID               INTEGER NOT NULL DEFAULT 0,
  BillStep            INTEGER NOT NULL DEFAULT 0,
  RepairStep          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ServiceType         TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  RepairBillID        INTEGER NOT NULL DEFAULT 0,
  RepairAccountCode   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  MasterCarID         INTEGER NOT NULL DEFAULT 0,
  MasterBillID        INTEGER NOT NULL DEFAULT 0,
  MasterInsureID      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PClientID           TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PlanOverDate        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  SenderName          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  SenderMovePhone     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  GuestMemo           TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  DriverName          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  DriverMovephone     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  InsureAdventAddress TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  BreakSite           TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  InsureOddsReason    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  OwnNumber           TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PSumTo              REAL NOT NULL DEFAULT 0,
  WSumTo              REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS AAAABYW_STBillID ON AAAABYW (STBillID);
