-- Serial numbers of a stock-count row (CheckedID = AAAAAEH.GoodIndexID) with their count status:
-- 1 missing, 2 surplus, anything else present.
CREATE TABLE IF NOT EXISTS AAAAAEJ (
  CheckedID INTEGER NOT NULL DEFAULT 0,
  CompanyID TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  SerialNo  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Memo      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Status    INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS AAAAAEJ_Row ON AAAAAEJ (CheckedID);
