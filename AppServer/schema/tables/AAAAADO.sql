-- Salary formula items: the items whose value a formula computes, and the formula as typed.
CREATE TABLE IF NOT EXISTS AAAAADO (
  ItemName   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Formula    TEXT NOT NULL DEFAULT '',
  CanModify  INTEGER NOT NULL DEFAULT 1,
  DeleteFlag INTEGER NOT NULL DEFAULT 0
);
