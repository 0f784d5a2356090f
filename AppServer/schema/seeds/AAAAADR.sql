INSERT OR IGNORE INTO AAAAADR (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部服务区域');
