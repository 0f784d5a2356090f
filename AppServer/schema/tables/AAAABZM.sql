-- Agency insurance: a policy the shop arranged for a car's owner; CCheckOutDate and PCheckOutDate
-- are the settlements with the client and the insurer ('' unsettled).
CREATE TABLE IF NOT EXISTS AAAABZM (
  IndexID             INTEGER PRIMARY KEY AUTOINCREMENT,
  CarID               INTEGER NOT NULL DEFAULT 0,
  TypeName            TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ClientID            TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  InsurePersonID      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  InsureID            TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ServicerID          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  InsureSumTo         REAL NOT NULL DEFAULT 0,
  InsureDiscountSumTo REAL NOT NULL DEFAULT 0,
  ConstInsureNo       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  BusinessInsureNo    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LinkMan             TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  InsureDate          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  CCheckOutDate       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PCheckOutDate       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Memo                TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
CREATE INDEX IF NOT EXISTS AAAABZM_Car ON AAAABZM (CarID);
