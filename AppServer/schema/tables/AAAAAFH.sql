-- Named settings of the account set (read and written whole by name; names match regardless of case).
CREATE TABLE IF NOT EXISTS AAAAAFH (
  Name        TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
  Value,
  Description TEXT NOT NULL DEFAULT ''
);
