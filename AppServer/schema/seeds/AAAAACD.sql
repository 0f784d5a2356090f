-- The root of the company tree and the head office under it.
INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, CodeName, LongName, ShortName, IsHeadQuarter) VALUES
  ('00000', '', 1, 0, 0, '', '全部公司', '全部公司', 0),
  ('00001', '00000', 0, 1, 1, '001', '总公司', '总公司', 1);
