-- The four payer classes every work order can charge: system rows, kept whatever the users add.
INSERT INTO AAAABXD (CodeName, LongName, AccountCode, Formula, SysRow) VALUES
  ('C', '客户付款', 'C', '公式', 1),
  ('I', '内部付款', 'I', '公式', 1),
  ('W', '三包索赔', 'W', '公式', 1),
  ('P', '保险理赔', 'P', '公式', 1);
