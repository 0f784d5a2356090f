-- Parts of a combo ware with their quantity and price.
CREATE TABLE IF NOT EXISTS tv_ware_combo (
  ComboID     TEXT NOT NULL COLLATE TSQL,
  WareID      TEXT NOT NULL COLLATE TSQL,
  Quantity    REAL NOT NULL DEFAULT 0,
  Price       REAL NOT NULL DEFAULT 0,
  OrderNo     INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (ComboID, WareID)
);
