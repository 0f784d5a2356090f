-- The root of the staff tree, which is also the administrator's record.
INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName, ShortName, CompanyID)
  VALUES ('00000', '', 0, 0, '00000', '系统管理员', '管理员', '00001');
