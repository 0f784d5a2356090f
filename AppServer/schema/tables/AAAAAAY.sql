-- The ten free texts of order rows (AAAAAAX), keyed by the row's BillDetailID.
CREATE TABLE IF NOT EXISTS AAAAAAY (
  -- @columns RowMemo
);
CREATE INDEX IF NOT EXISTS AAAAAAY_Bill ON AAAAAAY (BillID);
