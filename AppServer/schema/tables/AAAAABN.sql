-- Serial numbers of draft rows (Tag 0).
CREATE TABLE IF NOT EXISTS AAAAABN (
  -- @columns RowSerial
);
CREATE INDEX IF NOT EXISTS AAAAABN_Bill ON AAAAABN (BillID, LineNumber);
