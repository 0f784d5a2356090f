-- The opening off-book stock: what a client holds of ours, or we of the client's, outside the
-- books when the account set starts, per company, client, ware, stock type (a kind-T record of
-- AAAAADM) and batch texts. Entered while the books are not opened; opening them copies each row
-- into AAAAAEQ with one "opening" move. Written only by the server's opening methods.
CREATE TABLE IF NOT EXISTS tv_offbook_opening (
  OpeningID     INTEGER PRIMARY KEY AUTOINCREMENT,
  -- @columns OffBookKey
  Quantity      REAL NOT NULL DEFAULT 0,
  ReferQuantity REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tv_offbook_opening_Client ON tv_offbook_opening (CompanyID, ClientID);
