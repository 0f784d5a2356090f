-- Maintenance plans of a car: a repair item planned for a date or mileage; ApplyBillID the work
-- order that carried it out (0 open), StandardID the standard it came from.
CREATE TABLE IF NOT EXISTS AAAABZQ (
  IndexID      INTEGER PRIMARY KEY AUTOINCREMENT,
  CarID        INTEGER NOT NULL DEFAULT 0,
  RepairID     INTEGER NOT NULL DEFAULT 0,
  StandardID   INTEGER NOT NULL DEFAULT 0,
  PlanType     INTEGER NOT NULL DEFAULT 0,
  PlanDate     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PlanMileage  REAL NOT NULL DEFAULT 0,
  StandMileage REAL NOT NULL DEFAULT 0,
  IsAppoint    INTEGER NOT NULL DEFAULT 0,
  AppointManID TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ApplyBillID  INTEGER NOT NULL DEFAULT 0,
  ApplyDate    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ApplyMileage REAL NOT NULL DEFAULT 0,
  Memo         TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
CREATE INDEX IF NOT EXISTS AAAABZQ_Car ON AAAABZQ (CarID, ApplyBillID);
