INSERT OR IGNORE INTO AAAAADM (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部收支类型');
INSERT OR IGNORE INTO AAAAADM (SelfID, ParentID, NodeSum, IndexID, LongName, CodeName, NEGATIVE) VALUES ('00002', '00000', 0, 2, '工具', '00002', 0);
