INSERT OR IGNORE INTO AAAAAFT (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00000', '', 1, 0, '全部商品');
