INSERT OR IGNORE INTO AAAAAEB (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部尺码组');
