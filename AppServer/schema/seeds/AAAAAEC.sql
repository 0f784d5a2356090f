INSERT OR IGNORE INTO AAAAAEC (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部尺码');
