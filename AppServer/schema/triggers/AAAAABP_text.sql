-- Serial numbers are searched by any part of them (the serial and supervision-code lists) through
-- a trigram index kept in step with the serial rows here, stored as the wares' texts are (two
-- trailing U+001F, so a text of one or two characters begins one of the index's trigrams). The
-- searches re-check each candidate with the exact LIKE.
CREATE VIRTUAL TABLE IF NOT EXISTS tv_text_AAAAABP USING fts5(SerialNo, tokenize = 'trigram');
CREATE VIRTUAL TABLE IF NOT EXISTS tv_text_AAAAABP_terms USING fts5vocab(tv_text_AAAAABP, 'row');
CREATE TRIGGER IF NOT EXISTS AAAAABP_text_insert AFTER INSERT ON AAAAABP
BEGIN
  INSERT OR REPLACE INTO tv_text_AAAAABP (rowid, SerialNo) VALUES (NEW.rowid, NEW.SerialNo || char(31, 31));
END;
CREATE TRIGGER IF NOT EXISTS AAAAABP_text_update AFTER UPDATE OF SerialNo ON AAAAABP
BEGIN
  DELETE FROM tv_text_AAAAABP WHERE rowid = OLD.rowid;
  INSERT OR REPLACE INTO tv_text_AAAAABP (rowid, SerialNo) VALUES (NEW.rowid, NEW.SerialNo || char(31, 31));
END;
CREATE TRIGGER IF NOT EXISTS AAAAABP_text_delete AFTER DELETE ON AAAAABP
BEGIN
  DELETE FROM tv_text_AAAAABP WHERE rowid = OLD.rowid;
END;
-- An account set written before the index existed gets its serial rows indexed once; rows a
-- replace left behind are dropped.
DELETE FROM tv_text_AAAAABP WHERE (SELECT count(*) FROM tv_text_AAAAABP) <> (SELECT count(*) FROM AAAAABP)
  AND rowid NOT IN (SELECT rowid FROM AAAAABP);
INSERT INTO tv_text_AAAAABP (rowid, SerialNo)
SELECT rowid, SerialNo || char(31, 31)
FROM AAAAABP WHERE (SELECT count(*) FROM tv_text_AAAAABP) <> (SELECT count(*) FROM AAAAABP)
  AND rowid NOT IN (SELECT rowid FROM tv_text_AAAAABP);
