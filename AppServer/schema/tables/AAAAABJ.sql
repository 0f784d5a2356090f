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
-- The open orders of a type, for the order tracking's recompute: they are a few of many orders,
-- and the rest are never read.
CREATE INDEX IF NOT EXISTS AAAAABJ_Open ON AAAAABJ (BillType) WHERE Draft = 0 AND COALESCE(OrderOver, 0) = 0;
