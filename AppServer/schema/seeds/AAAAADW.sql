-- The ware editor's two choice lists are auxiliary tables the users extend.
INSERT OR IGNORE INTO AAAAADW (TableName, PageID, cnTableName, IsPrimary, OrderNo) VALUES
  ('FareTypeInfo', 0, '经营方式', 1, 1),
  ('WareSourceInfo', 0, '商品来源', 1, 2);
