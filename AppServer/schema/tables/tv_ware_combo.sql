-- Parts of a combo ware with their quantity, price, amount and line memo, in line order.
CREATE TABLE IF NOT EXISTS tv_ware_combo (
  ComboID     TEXT NOT NULL COLLATE TSQL,
  WareID      TEXT NOT NULL COLLATE TSQL,
  Quantity    REAL NOT NULL DEFAULT 0,
  Price       REAL NOT NULL DEFAULT 0,
  OrderNo     INTEGER NOT NULL DEFAULT 0,
  SumTo       REAL NOT NULL DEFAULT 0,
  Memo        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  PRIMARY KEY (ComboID, WareID)
);
