-- The account-set registry of the server: one row per account set.
CREATE TABLE IF NOT EXISTS TarvoDataBaseMV (
  DBName      TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
  DBFile      TEXT NOT NULL,
  DBCaption   TEXT NOT NULL DEFAULT '',
  Edition     TEXT NOT NULL DEFAULT 'MV',
  CreateDate  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%S','now','localtime'))
);
