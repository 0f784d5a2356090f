INSERT OR IGNORE INTO AAAAADM (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部收支类型');
