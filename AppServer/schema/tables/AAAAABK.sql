-- Retail bills (117 sale, 118 return): the till's masters, stored and posted by the till's own
-- save. Its columns are those every bill master shares (columns/BillMaster.sql, with the
-- backup bill id and the upload mark); the till adds the error text of a failed upload, and the
-- key of the sale the record keeps: one record per key, so a call the till repeats after a lost
-- answer finds the record the first one kept.
CREATE TABLE IF NOT EXISTS AAAAABK (
  -- @columns BillMaster
  ErrorMess     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  SaleKey       TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX IF NOT EXISTS AAAAABK_SaleKey ON AAAAABK (SaleKey) WHERE SaleKey <> '';
CREATE INDEX IF NOT EXISTS AAAAABK_Date ON AAAAABK (BillType, Date);
