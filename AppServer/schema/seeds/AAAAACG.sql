INSERT OR IGNORE INTO AAAAACG (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部客户');
