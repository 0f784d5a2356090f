-- The business licence of a trading partner: one row per partner, with the scanned picture.
CREATE TABLE IF NOT EXISTS AAAAACK (
  ClientID         TEXT NOT NULL PRIMARY KEY COLLATE TSQL,
  LongName         TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  BusinessNo       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LegalPerson      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  EconomicNature   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  RegisterCapital  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ValidDate        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  OperationMode    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  EnterpriseType   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  RegisterAddress  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LicenseAuthority TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LicensingDate    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  BusinessImage    BLOB
);
-- The warning book lists the licences that reach their expiry date.
CREATE INDEX IF NOT EXISTS AAAAACK_ValidDate ON AAAAACK (ValidDate);
