-- Serial numbers of order rows (Tag 0).
CREATE TABLE IF NOT EXISTS AAAAABO (
  -- @columns RowSerial
);
CREATE INDEX IF NOT EXISTS AAAAABO_Bill ON AAAAABO (BillID, LineNumber);
