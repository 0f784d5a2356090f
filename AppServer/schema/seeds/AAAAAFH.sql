-- Settings every new account set starts with.
INSERT OR IGNORE INTO AAAAAFH (Name, Value, Description) VALUES
  ('TabVersion', 'MV9.23', '数据库版本'),
  ('ProVersion', 'MV9.23', '程序版本'),
  ('INIOVER', '0', '是否开账'),
  ('PERIOD', '1', '当前会计期间'),
  ('BillRowCount', '50', '单据行数');
