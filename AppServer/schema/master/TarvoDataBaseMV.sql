-- The account-set registry of the server: one row per account set. The login lists it by ID;
-- SetHide 1 hides a set from the list, which its ShortcutKey (e.g. "Ctrl+B") still reaches.
CREATE TABLE IF NOT EXISTS TarvoDataBaseMV (
  ID          INTEGER PRIMARY KEY AUTOINCREMENT,
  DBName      TEXT NOT NULL UNIQUE COLLATE NOCASE,
  DBFile      TEXT NOT NULL,
  DBCaption   TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  Edition     TEXT NOT NULL DEFAULT 'MV',
  SetHide     INTEGER NOT NULL DEFAULT 0,
  ShortcutKey TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  VirtualDir  TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  CompanyKey  TEXT NOT NULL DEFAULT '',
  AutoSynchro INTEGER NOT NULL DEFAULT 0,
  CompanyCDB  TEXT NOT NULL DEFAULT '',
  CreateDate  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%S','now','localtime'))
);
