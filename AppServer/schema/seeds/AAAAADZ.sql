INSERT OR IGNORE INTO AAAAADZ (TableName, FieldName, cnFieldName, FieldType, OrderNo) VALUES
  ('FareTypeInfo', 'CodeName', '编号', 0, 1),
  ('FareTypeInfo', 'LongName', '名称', 0, 2),
  ('FareTypeInfo', 'Memo', '备注', 0, 3),
  ('WareSourceInfo', 'CodeName', '编号', 0, 1),
  ('WareSourceInfo', 'LongName', '名称', 0, 2),
  ('WareSourceInfo', 'Memo', '备注', 0, 3);
