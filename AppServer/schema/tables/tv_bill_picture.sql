-- The five pictures of a bill with their captions (the bill form's picture tabs); a picture is a
-- JPEG or bitmap file's bytes, NULL when the tab holds none. They go with their bill.
CREATE TABLE IF NOT EXISTS tv_bill_picture (
  BillID       INTEGER NOT NULL,
  BillType     INTEGER NOT NULL DEFAULT 0,
  PicCaption1  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PicCaption2  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PicCaption3  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PicCaption4  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PicCaption5  TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  BillPicture1 BLOB,
  BillPicture2 BLOB,
  BillPicture3 BLOB,
  BillPicture4 BLOB,
  BillPicture5 BLOB,
  PRIMARY KEY (BillID, BillType)
);
