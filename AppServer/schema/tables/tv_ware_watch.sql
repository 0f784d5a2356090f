-- The wares an operator watches in the ware business day report, per company: IsSell 0 their
-- purchases, 1 their sales.
CREATE TABLE IF NOT EXISTS tv_ware_watch (
  OperatorID TEXT NOT NULL COLLATE TSQL,
  CompanyID  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareID     TEXT NOT NULL COLLATE TSQL,
  IsSell     INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (OperatorID, CompanyID, WareID, IsSell)
);
