INSERT OR IGNORE INTO AAAAAFF (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部摘要');
