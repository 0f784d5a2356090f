-- Member-card types.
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
  RepairPreferentialName   TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
