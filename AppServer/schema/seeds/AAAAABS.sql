INSERT OR IGNORE INTO AAAAABS (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部部门');
