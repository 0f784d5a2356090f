-- Repair items of the car-repair business (what work orders charge as labour).
CREATE TABLE IF NOT EXISTS AAAACAI (
  IndexID   INTEGER PRIMARY KEY,
  CodeName  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LongName  TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
