-- A picture stored with a master-data record (kind letter and id).
CREATE TABLE IF NOT EXISTS tv_record_picture (
  Kind        TEXT NOT NULL COLLATE TSQL,
  SelfID      TEXT NOT NULL COLLATE TSQL,
  Picture     BLOB,
  PRIMARY KEY (Kind, SelfID)
);
