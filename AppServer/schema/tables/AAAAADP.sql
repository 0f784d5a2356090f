-- Salary items: the fixed ones (CanModify 0) and the user's additions (ComputeFlag 1) and
-- deductions (0), in list order, LabelID 1…n. OtherSalary names the field of the monthly rows
-- (AAAAADQ) that holds the item's value: Sal01…Sal30 for the user's items.
CREATE TABLE IF NOT EXISTS AAAAADP (
  LabelID     INTEGER NOT NULL DEFAULT 0,
  ItemName    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ComputeFlag INTEGER NOT NULL DEFAULT 0,
  CanModify   INTEGER NOT NULL DEFAULT 1,
  UsedFlag    INTEGER NOT NULL DEFAULT 0,
  OtherSalary TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  OperatorID  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ModifyDate  TEXT NOT NULL DEFAULT '',
  DeleteFlag  INTEGER NOT NULL DEFAULT 0
);
