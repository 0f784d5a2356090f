-- Till records whose card is to be booked (points, accumulated sum, free uses) when they are
-- sealed: the till asks for it while the record is still open, so a record that dies before its
-- seal books nothing. Kept by the server only.
CREATE TABLE IF NOT EXISTS tv_retail_afterpost (
  BillID    INTEGER NOT NULL PRIMARY KEY
);
