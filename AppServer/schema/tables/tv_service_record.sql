-- Complaint and feedback records (Kind "C") and product problem records (Kind "B") of a company,
-- with the ids of their client, ware, service person and recording operator; the names are joined
-- when they are listed.
CREATE TABLE IF NOT EXISTS tv_service_record (
  IndexID       INTEGER PRIMARY KEY,
  Kind          TEXT NOT NULL COLLATE TSQL,
  CompanyID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  RecordTime    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  OperatorID    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  CodeName      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ServerBillID  INTEGER NOT NULL DEFAULT 0,
  AnswerTime    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  OverTime      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ClientID      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareID        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareQty       REAL NOT NULL DEFAULT 0,
  WareDate      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareSerial    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Trouble       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Resolvent     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Opinion       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Approve       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Memo          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ServiceRenID  TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
CREATE INDEX IF NOT EXISTS tv_service_record_Kind ON tv_service_record (Kind, CompanyID);
