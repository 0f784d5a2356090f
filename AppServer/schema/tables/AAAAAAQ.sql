-- The ten free texts of posted purchase-side rows (AAAAAAP), keyed by the row's BillDetailID.
CREATE TABLE IF NOT EXISTS AAAAAAQ (
  -- @columns RowMemo
);
CREATE INDEX IF NOT EXISTS AAAAAAQ_Bill ON AAAAAAQ (BillID);
