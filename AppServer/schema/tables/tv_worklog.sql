-- The work log: one row per event a client reports.
CREATE TABLE IF NOT EXISTS tv_worklog (
  LogID        INTEGER PRIMARY KEY AUTOINCREMENT,
  Operator     TEXT NOT NULL DEFAULT '',
  Company      TEXT NOT NULL DEFAULT '',
  ComputerName TEXT NOT NULL DEFAULT '',
  ComputerIP   TEXT NOT NULL DEFAULT '',
  LoginDate    TEXT NOT NULL DEFAULT '',
  DateTime     TEXT NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%S','now','localtime')),
  ModuleName   TEXT NOT NULL DEFAULT '',
  ModuleEvent  TEXT NOT NULL DEFAULT '',
  WorkContent  TEXT NOT NULL DEFAULT ''
);
