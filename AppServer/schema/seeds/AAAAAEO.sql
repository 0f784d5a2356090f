INSERT OR IGNORE INTO AAAAAEO (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部仓库');
