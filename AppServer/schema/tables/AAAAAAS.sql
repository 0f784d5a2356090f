-- The ten free texts of draft rows (AAAAAAR), keyed by the row's BillDetailID.
CREATE TABLE IF NOT EXISTS AAAAAAS (
  -- @columns RowMemo
);
CREATE INDEX IF NOT EXISTS AAAAAAS_Bill ON AAAAAAS (BillID);
