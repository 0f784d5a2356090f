-- Serial numbers of posted bills: one row per serial and movement (Tag 2 into stock, 3 out of
-- stock), with what the serial queries read of the bill and its row.
CREATE TABLE IF NOT EXISTS AAAAABP (
  -- @columns RowSerial
  BillType    INTEGER NOT NULL DEFAULT 0,
  WareID      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ClientID    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  StockID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PersonID    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  CompanyID   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  BillDate    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ExportCount INTEGER NOT NULL DEFAULT 0,
  IsUpload    INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS AAAAABP_Bill ON AAAAABP (BillID, LineNumber);
CREATE INDEX IF NOT EXISTS AAAAABP_Serial ON AAAAABP (SerialNo);
-- The serial lists by ware, store and period.
CREATE INDEX IF NOT EXISTS AAAAABP_Ware ON AAAAABP (WareID, StockID, BillDate);
