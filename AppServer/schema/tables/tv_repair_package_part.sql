-- The parts of a repair package (AAAABZW): PartID is the ware's IndexID.
CREATE TABLE IF NOT EXISTS tv_repair_package_part (
  IndexID   INTEGER PRIMARY KEY AUTOINCREMENT,
  PackageID INTEGER NOT NULL DEFAULT 0,
  PartID    INTEGER NOT NULL DEFAULT 0,
  Quantity  REAL NOT NULL DEFAULT 0,
  Price     REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tv_repair_package_part_Package ON tv_repair_package_part (PackageID);
