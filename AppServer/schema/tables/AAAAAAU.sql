-- The ten free texts of posted stock rows (AAAAAAT), keyed by the row's BillDetailID.
CREATE TABLE IF NOT EXISTS AAAAAAU (
  -- @columns RowMemo
);
CREATE INDEX IF NOT EXISTS AAAAAAU_Bill ON AAAAAAU (BillID);
