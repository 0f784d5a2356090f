INSERT OR IGNORE INTO AAAAADI (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部货位');
