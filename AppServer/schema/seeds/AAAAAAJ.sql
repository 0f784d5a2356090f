INSERT OR IGNORE INTO AAAAAAJ (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部地区');
