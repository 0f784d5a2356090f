-- The ageing analysis's brackets of a company, in their order: a caption and a length in days.
-- Written only by the ledger's AgeingSettings.
CREATE TABLE IF NOT EXISTS tv_ageing (
  CompanyID TEXT NOT NULL COLLATE TSQL,
  OrderNo   INTEGER NOT NULL,
  Title     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Days      INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (CompanyID, OrderNo)
);
