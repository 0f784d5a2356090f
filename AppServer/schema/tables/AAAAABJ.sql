-- Order and template bills. The columns both bill masters share come from
-- columns/BillMaster.sql; the bill store adds this table's own below them.
CREATE TABLE IF NOT EXISTS AAAAABJ (
  -- @columns BillMaster
  OrderOver    INTEGER NOT NULL DEFAULT 0,
  UserOver     INTEGER NOT NULL DEFAULT 0,
  -- A processed stock-count bill: the loss (133) and overflow (134) drafts it went into.
  LoseBillTag  INTEGER NOT NULL DEFAULT 0,
  SpillBillTag INTEGER NOT NULL DEFAULT 0
);
