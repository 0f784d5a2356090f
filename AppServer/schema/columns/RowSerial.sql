-- The serial numbers of bill rows, one per row and serial: the row's BillDetailID as LineNumber.
-- A table file takes them with the line "-- @columns RowSerial".
ID         INTEGER PRIMARY KEY AUTOINCREMENT,
BillID     INTEGER NOT NULL DEFAULT 0,
LineNumber INTEGER NOT NULL DEFAULT 0,
SerialNo   TEXT NOT NULL DEFAULT '' COLLATE TSQL,
Memo       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
Tag        INTEGER NOT NULL DEFAULT 0
