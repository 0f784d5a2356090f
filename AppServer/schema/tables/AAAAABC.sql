-- The ten free texts of posted sale-side rows (AAAAABB), keyed by the row's BillDetailID.
CREATE TABLE IF NOT EXISTS AAAAABC (
  -- @columns RowMemo
);
CREATE INDEX IF NOT EXISTS AAAAABC_Bill ON AAAAABC (BillID);
