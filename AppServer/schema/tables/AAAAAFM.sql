-- Promotion plans. Kind 'P' special price, 'D' discount, 'G' buy-and-get gift, 'S' spend-and-
-- return. StoreIDs a comma list of stores (empty: every store), ClientID one client (empty: all).
-- The plan holds from BeginDate to EndDate and, each day, from BeginTime to EndTime (hh:mm), both
-- ends included; empty ends are open. A stopped plan (IsStop 1) or a template (IsTemplate 1)
-- prices nothing; a template makes plans through "生成单据".
CREATE TABLE IF NOT EXISTS AAAAAFM (
  PlanID      INTEGER PRIMARY KEY,
  PlanName    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Kind        TEXT NOT NULL DEFAULT 'P' COLLATE TSQL,
  StoreIDs    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  ClientID    TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  BeginDate   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  EndDate     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  BeginTime   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  EndTime     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  IsStop      INTEGER NOT NULL DEFAULT 0,
  IsTemplate  INTEGER NOT NULL DEFAULT 0,
  Memo        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  OperatorID  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  SaveTime    TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
