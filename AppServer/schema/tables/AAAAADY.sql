-- The pages the auxiliary data tables are grouped on.
CREATE TABLE IF NOT EXISTS AAAAADY (
  PageID   INTEGER NOT NULL PRIMARY KEY,
  PageName TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
