INSERT INTO AAAAADX (TableName, CodeName, LongName, SysRow) VALUES
  ('FareTypeInfo', '01', '经销', 1), ('FareTypeInfo', '02', '代销', 1), ('FareTypeInfo', '03', '联营', 1),
  ('FareTypeInfo', '04', '租赁', 1),
  ('WareSourceInfo', '01', '自制', 1), ('WareSourceInfo', '02', '进货', 1), ('WareSourceInfo', '03', '外包', 1),
  ('WareSourceInfo', '04', '国产', 1), ('WareSourceInfo', '05', '进口', 1);
