-- The ten free texts of retail rows (AAAAAAZ), keyed by the row's BillDetailID.
CREATE TABLE IF NOT EXISTS AAAAABA (
  -- @columns RowMemo
);
CREATE INDEX IF NOT EXISTS AAAAABA_Bill ON AAAAABA (BillID);
