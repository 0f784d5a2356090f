-- The repair items of a repair package (AAAABZW).
CREATE TABLE IF NOT EXISTS tv_repair_package_item (
  IndexID   INTEGER PRIMARY KEY AUTOINCREMENT,
  PackageID INTEGER NOT NULL DEFAULT 0,
  RepairID  INTEGER NOT NULL DEFAULT 0,
  Quantity  REAL NOT NULL DEFAULT 0,
  Price     REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tv_repair_package_item_Package ON tv_repair_package_item (PackageID);
CREATE INDEX IF NOT EXISTS tv_repair_package_item_Repair ON tv_repair_package_item (RepairID);
