-- Production templates (ingredient lists): one head per template of a company, naming the product
-- ware, the store the ingredients leave, the store the product enters and the usual quantity.
-- AddedBy is the key of the session that added the head, which the rows it adds next belong to.
CREATE TABLE IF NOT EXISTS tv_prod_template (
  ID            INTEGER PRIMARY KEY AUTOINCREMENT,
  CompanyID     TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  Name          TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  WareID        TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  StockID       TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  StockID2      TEXT NOT NULL DEFAULT '' COLLATE TSQL,
  MakeQuantity  REAL NOT NULL DEFAULT 0,
  AddedBy       TEXT NOT NULL DEFAULT '' COLLATE TSQL
);
CREATE INDEX IF NOT EXISTS tv_prod_template_Company ON tv_prod_template (CompanyID, Name);
