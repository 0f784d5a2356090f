INSERT OR IGNORE INTO AAAAABY (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部往来单位');
