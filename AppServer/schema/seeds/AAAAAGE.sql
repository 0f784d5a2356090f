INSERT OR IGNORE INTO AAAAAGE (SelfID, ParentID, NodeSum, NodeIndex, IndexID, LongName) VALUES ('00000', '', 0, 0, 0, '全部科目');
