INSERT OR IGNORE INTO AAAAACL (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部承运单位');
