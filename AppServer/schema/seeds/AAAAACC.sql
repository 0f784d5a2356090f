INSERT OR IGNORE INTO AAAAACC (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部颜色');
