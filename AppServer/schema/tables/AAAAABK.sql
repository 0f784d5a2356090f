-- Retail bills (117 sale, 118 return): the till's masters, stored and posted by the till's own
-- save. Its columns are those every bill master shares (columns/BillMaster.sql, with the
-- backup bill id and the upload mark); the till adds the error text of a failed upload.
CREATE TABLE IF NOT EXISTS AAAAABK (
  -- @columns BillMaster
  ErrorMess     TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
CREATE INDEX IF NOT EXISTS AAAAABK_Date ON AAAAABK (BillType, Date);
