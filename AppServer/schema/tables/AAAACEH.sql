-- Bill number counters per number prefix (the client's machine number) and bill type.
CREATE TABLE IF NOT EXISTS AAAACEH (
  MachineNum  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  BillType    INTEGER NOT NULL DEFAULT 0,
  CountMax    INTEGER NOT NULL DEFAULT 0,
  -- The server date of the counter's last step: a new year, month or day (by the numbering
  -- rule) starts it again.
  CountDate   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PRIMARY KEY (MachineNum, BillType)
);
