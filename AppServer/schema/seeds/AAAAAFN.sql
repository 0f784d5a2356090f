INSERT OR IGNORE INTO AAAAAFN (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部单位');
