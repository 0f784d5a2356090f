-- Bill index: drafts (Draft 1, 3) and posted bills (Draft 2). Its columns are those both bill
-- masters share (columns/BillMaster.sql); the bill store adds this table's own below them.
CREATE TABLE IF NOT EXISTS AAAAABG (
  -- @columns BillMaster
);
CREATE INDEX IF NOT EXISTS AAAAABG_Client ON AAAAABG (ClientID, BillType);
CREATE INDEX IF NOT EXISTS AAAAABG_Draft ON AAAAABG (Draft, BillType);
-- The bill lists run by date.
CREATE INDEX IF NOT EXISTS AAAAABG_Date ON AAAAABG (Draft, Date);
