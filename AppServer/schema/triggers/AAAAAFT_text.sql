-- Wares are searched by any part of their code, full name and short name (the quick search and
-- the code and name filters) through a trigram index kept in step with the table here. Each text
-- is stored with two trailing U+001F, so every place where a text of one or two characters occurs
-- begins one of the index's trigrams. The searches re-check each candidate with the exact LIKE.
CREATE VIRTUAL TABLE IF NOT EXISTS tv_text_AAAAAFT USING fts5(CodeName, LongName, ShortName, tokenize = 'trigram');
CREATE VIRTUAL TABLE IF NOT EXISTS tv_text_AAAAAFT_terms USING fts5vocab(tv_text_AAAAAFT, 'row');
CREATE TRIGGER IF NOT EXISTS AAAAAFT_text_insert AFTER INSERT ON AAAAAFT
BEGIN
  INSERT OR REPLACE INTO tv_text_AAAAAFT (rowid, CodeName, LongName, ShortName)
  VALUES (NEW.rowid, NEW.CodeName || char(31, 31), NEW.LongName || char(31, 31), NEW.ShortName || char(31, 31));
END;
CREATE TRIGGER IF NOT EXISTS AAAAAFT_text_update AFTER UPDATE OF CodeName, LongName, ShortName ON AAAAAFT
BEGIN
  DELETE FROM tv_text_AAAAAFT WHERE rowid = OLD.rowid;
  INSERT OR REPLACE INTO tv_text_AAAAAFT (rowid, CodeName, LongName, ShortName)
  VALUES (NEW.rowid, NEW.CodeName || char(31, 31), NEW.LongName || char(31, 31), NEW.ShortName || char(31, 31));
END;
CREATE TRIGGER IF NOT EXISTS AAAAAFT_text_delete AFTER DELETE ON AAAAAFT
BEGIN
  DELETE FROM tv_text_AAAAAFT WHERE rowid = OLD.rowid;
END;
-- An account set written before the index existed gets its wares indexed once; rows a replace
-- left behind are dropped.
DELETE FROM tv_text_AAAAAFT WHERE (SELECT count(*) FROM tv_text_AAAAAFT) <> (SELECT count(*) FROM AAAAAFT)
  AND rowid NOT IN (SELECT rowid FROM AAAAAFT);
INSERT INTO tv_text_AAAAAFT (rowid, CodeName, LongName, ShortName)
SELECT rowid, CodeName || char(31, 31), LongName || char(31, 31), ShortName || char(31, 31)
FROM AAAAAFT WHERE (SELECT count(*) FROM tv_text_AAAAAFT) <> (SELECT count(*) FROM AAAAAFT)
  AND rowid NOT IN (SELECT rowid FROM tv_text_AAAAAFT);
