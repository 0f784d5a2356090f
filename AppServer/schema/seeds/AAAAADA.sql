INSERT OR IGNORE INTO AAAAADA (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部');
