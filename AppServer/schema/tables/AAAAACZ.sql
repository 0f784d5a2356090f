-- Member-card types. Points rule: each full SetPerMoney of a bill of at least SetBaseMoney earns
-- SetIntegral points. PriceField names the ware price column (MemberPrice1..5) of the type;
-- KeepBillPrice 1 keeps the bill's own price and discount. LimitSumTo caps one day's spending,
-- LimitCount the uses, LimitUserBegin/End the hours (HH:mm) a card may be used.
CREATE TABLE IF NOT EXISTS AAAAACZ (
  MemberTypeID             INTEGER PRIMARY KEY,
  MemberTypeName           TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Discount                 INTEGER NOT NULL DEFAULT 0,
  AutoDiscount             INTEGER NOT NULL DEFAULT 0,
  Extend                   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LimitSumTo               INTEGER NOT NULL DEFAULT 0,
  LimitCount               INTEGER NOT NULL DEFAULT 0,
  LimitPeriodTime          INTEGER NOT NULL DEFAULT 0,
  LimitUserBegin           TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  LimitUserEnd             TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  IsSaveCard               INTEGER NOT NULL DEFAULT 0,
  Memo                     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  MemberPreferentialName   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WorkTypePreferentialName TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  RepairPreferentialName   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  SetPerMoney              REAL NOT NULL DEFAULT 0,
  SetIntegral              REAL NOT NULL DEFAULT 0,
  SetBaseMoney             REAL NOT NULL DEFAULT 0,
  PriceField               TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  KeepBillPrice            INTEGER NOT NULL DEFAULT 0,
  RepairDiscount           INTEGER NOT NULL DEFAULT 0,
  MemberPreferentialType   INTEGER NOT NULL DEFAULT 0
);
