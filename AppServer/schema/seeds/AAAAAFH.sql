-- Settings every new account set starts with.
INSERT OR IGNORE INTO AAAAAFH (Name, Value, Description) VALUES
  ('TabVersion', 'MV9.23', '数据库版本'),
  ('ProVersion', 'MV9.23', '程序版本'),
  ('INIOVER', '0', '是否开账'),
  ('PERIOD', '1', '当前会计期间'),
  ('BillRowCount', '50', '单据行数'),
  ('FirstTimeUse', '0', '首次使用'),
  ('Qty_CustomDecimal', '4', '数量自定义小数位数'),
  ('Pri_CustomDecimal', '4', '单价自定义小数位数'),
  ('Sum_CustomDecimal', '2', '金额自定义小数位数'),
  ('Dis_CustomDecimal', '2', '折扣自定义小数位数'),
  ('Tax_CustomDecimal', '2', '税率自定义小数位数'),
  ('PosName', '货位', '货位定制名称'),
  ('AppDownInterval', '10', '手机版同步间隔分钟'),
  ('BillQtyNotOverOrder', '1', '单据数量不允许超过调用订单数量');
