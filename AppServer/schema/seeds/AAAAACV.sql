-- The administrator always exists; he starts with an empty password.
INSERT OR IGNORE INTO AAAAACV (PersonID, PASSWORD, "LIMIT", SysID) VALUES ('00000', '', '', 0);
