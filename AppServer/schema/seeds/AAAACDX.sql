INSERT OR IGNORE INTO AAAACDX (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部车间');
