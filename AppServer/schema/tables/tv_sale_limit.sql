-- Sales quantity limits, one row per ware, in the ware's base unit; 0 is no limit. PerBill caps
-- one bill, PerDay what a shop takes in a day, PerBuyerDay what one named buyer takes in a day,
-- SpecialPrice one bill's quantity of a ware sold at its special price.
CREATE TABLE IF NOT EXISTS tv_sale_limit (
  WareID       TEXT PRIMARY KEY COLLATE TSQL,
  PerBill      REAL NOT NULL DEFAULT 0,
  PerDay       REAL NOT NULL DEFAULT 0,
  PerBuyerDay  REAL NOT NULL DEFAULT 0,
  SpecialPrice REAL NOT NULL DEFAULT 0
);
